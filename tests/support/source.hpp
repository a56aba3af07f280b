// A reader over a string, for tests, benchmarks and the fuzz target, handing out
// at most `chunk` bytes a fill and noting how the reader used it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "io/reader.hpp"
#include "io/writer.hpp"

struct source {
  // Hands out `input` at most `chunk_size` bytes a fill, to a reader that shows
  // its prompts by `show_prompt` where one is given.
  explicit source(std::string_view input, std::size_t chunk_size = 16 * 1024, reader::prompt_fn show_prompt = {})
      : rest(input),
        chunk(chunk_size),
        in([this](char* data, std::size_t capacity) { return fill(data, capacity); }, std::move(show_prompt)) {}

  // Notes a fill that comes while `out` still holds bytes it has not written.
  void watch(const writer& out) { watched = &out; }

  std::string_view rest;
  std::size_t chunk;
  int fills = 0;
  bool ended = false;                // the last fill found the end
  bool read_past_end = false;        // a fill came after one that found the end
  bool filled_before_flush = false;  // a fill came while the watched writer held bytes
  const writer* watched = nullptr;

  // Hands out the next bytes, as a reader's fill does.
  std::size_t fill(char* data, std::size_t capacity) {
    ++fills;
    read_past_end = read_past_end || ended;
    filled_before_flush = filled_before_flush || (watched != nullptr && watched->buffered() > 0);
    const std::size_t n = std::min({rest.size(), capacity, chunk});
    std::memcpy(data, rest.data(), n);
    rest.remove_prefix(n);
    ended = n == 0;
    return n;
  }

  reader in;
};

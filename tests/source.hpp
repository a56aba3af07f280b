// A reader over a string, for tests, benchmarks and the fuzz target, handing out
// at most `chunk` bytes a fill and noting how the reader used it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/reader.hpp"

struct source {
  explicit source(std::string_view input, std::size_t chunk_size = 16 * 1024)
      : rest(input), chunk(chunk_size) {}

  std::string_view rest;
  std::size_t chunk;
  int fills = 0;
  bool ended = false;          // the last fill found the end
  bool read_past_end = false;  // a fill came after one that found the end
  reader in{[this](char* data, std::size_t capacity) {
    ++fills;
    read_past_end = read_past_end || ended;
    const std::size_t n = std::min({rest.size(), capacity, chunk});
    std::memcpy(data, rest.data(), n);
    rest.remove_prefix(n);
    ended = n == 0;
    return n;
  }};
};

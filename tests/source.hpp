// A reader over a string, for tests, handing out at most `chunk` bytes a fill.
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
  reader in{[this](char* data, std::size_t capacity) {
    ++fills;
    const std::size_t n = std::min({rest.size(), capacity, chunk});
    std::memcpy(data, rest.data(), n);
    rest.remove_prefix(n);
    return n;
  }};
};

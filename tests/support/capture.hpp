// A writer into a string, for tests.
#pragma once

#include <string>

#include "io/writer.hpp"

struct capture {
  std::string bytes;
  int drains = 0;
  writer out{[this](std::string_view block) {
    bytes += block;
    ++drains;
  }};

  // Returns everything written so far.
  const std::string& text() {
    out.flush();
    return bytes;
  }
};

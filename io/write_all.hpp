// The write loop of a system whose writes may take less than they are given,
// as a Windows console or file may.
#pragma once

#include <cstddef>
#include <string_view>

// Hands all of `text` to `write`, at most `most` units at a call, as a console
// or a file may take less than it was given: `write` returns how many units it
// took. Returns false where a call took none, which would be asked for ever.
template <class Char, class Write>
bool write_all(std::basic_string_view<Char> text, std::size_t most, Write write) {
  while (!text.empty()) {
    const std::size_t taken = write(text.substr(0, most));
    if (taken == 0) return false;
    text.remove_prefix(taken);
  }
  return true;
}

#include "console/windows_console_input.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "console/windows_errors.hpp"

std::size_t console_input::end(char* data) {
  ended_ = true;
  const std::string rest = text_.finish();
  std::copy(rest.begin(), rest.end(), data);
  return rest.size();
}

std::size_t console_input::read(char* data, std::size_t capacity) {
  // Each unit read makes at most bytes_per_unit bytes, and one more unit may
  // wait from the read before: room for two at the least.
  constexpr std::size_t per_unit = console_input_text::bytes_per_unit;
  assert(capacity >= 2 * per_unit);
  const std::size_t room = std::min(capacity / per_unit - 1, read_units);
  while (!ended_) {
    const console_units got = read_(units_, room);
    if (got.typed.empty()) {
      if (empty_console_read_outcome(got.error) == read_outcome::end) return end(data);
      pause_();
      continue;
    }
    if (text_.ends_input(got.typed)) return end(data);
    const std::string bytes = text_.convert(got.typed);
    std::copy(bytes.begin(), bytes.end(), data);
    // A read may make no byte yet (a CR that waits for its LF): read on.
    if (!bytes.empty()) return bytes.size();
  }
  return 0;
}

// terminfo through ncurses' libtinfo, alone in this file: term.h defines a
// macro for each capability's long name.
#include "console/terminal_codes.hpp"

#include <term.h>
#include <unistd.h>

namespace {

// A capability's string without its padding ("$<5>"), which only a terminal
// on a slow serial line needs; "" where the terminal has none.
std::string capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string code(value);
  for (std::size_t pad = code.find("$<"); pad != std::string::npos; pad = code.find("$<", pad)) {
    const std::size_t end = code.find('>', pad);
    if (end == std::string::npos) break;
    code.erase(pad, end + 1 - pad);
  }
  return code;
}

// The codes of ECMA-48, in terminfo's notation.
terminal_codes ecma_48() {
  return {"\r", "\x1b[K", "\x1b[J", "\x1b[H\x1b[2J", "\x1b[A", "\x1b[%p1%dA", "\x1b[C", "\x1b[%p1%dC"};
}

}  // namespace

std::optional<terminal_codes> codes_of_terminal(const char* term) {
  int status = 0;
  if (setupterm(const_cast<char*>(term), STDOUT_FILENO, &status) != 0) {
    // No entry for it, or no database: an emulator's own name over ssh, most likely.
    return ecma_48();
  }
  terminal_codes codes;
  codes.back_to_line_start = capability("cr");
  codes.clear_to_line_end = capability("el");
  codes.clear_below = capability("ed");
  codes.clear_all = capability("clear");
  codes.up_one = capability("cuu1");
  codes.up_many = capability("cuu");
  codes.right_one = capability("cuf1");
  codes.right_many = capability("cuf");
  const terminal_codes usual = ecma_48();
  if (codes.back_to_line_start.empty()) codes.back_to_line_start = usual.back_to_line_start;
  if (codes.clear_all.empty()) codes.clear_all = usual.clear_all;
  const bool moves = (!codes.up_one.empty() || !codes.up_many.empty()) &&
                     (!codes.right_one.empty() || !codes.right_many.empty()) && !codes.clear_below.empty() &&
                     !codes.clear_to_line_end.empty();
  if (!moves) return std::nullopt;
  return codes;
}

std::string with_count(const std::string& code, int count) {
  const char* made = tparm(const_cast<char*>(code.c_str()), static_cast<long>(count), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return made != nullptr ? made : "";
}

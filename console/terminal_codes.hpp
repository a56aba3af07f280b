// The control sequences that move a terminal's cursor and clear its screen, as
// the terminfo database describes the terminal that `TERM` names.
#pragma once

#include <optional>
#include <string>

// What the line editor sends a terminal.
struct terminal_codes {
  std::string back_to_line_start;
  std::string clear_to_line_end;
  std::string clear_below;      // from the cursor to the end of the screen
  std::string clear_all;        // the whole screen, the cursor to its top left
  std::string up_one, up_many;  // up_many's parameter is the count, as terminfo has it
  std::string right_one, right_many;
};

// Returns the codes of the terminal `term` names: terminfo's where it knows
// that terminal, those of ECMA-48 (which nearly every terminal in use follows)
// where it does not; none for a terminal that cannot move its cursor up and
// right or clear a line's end and what is below it (a dumb one, a printing one).
std::optional<terminal_codes> codes_of_terminal(const char* term);

// Returns `code` with its parameter `count`, as the terminal is to get it.
std::string with_count(const std::string& code, int count);

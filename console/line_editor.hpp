// Line editing and recall at a terminal, as interactive shells give it: the
// line being typed is edited in place, and the arrow keys recall the lines
// entered in this run, which are kept in memory alone. A build without a line
// editor reads lines as the terminal gives them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Starts editing the lines typed at the terminal of standard input and output,
// where this build can and the terminal can move its cursor, reading the keys
// and measuring the prompts in the first of `locales` that is installed;
// returns whether it did.
bool start_line_editing(const std::vector<std::string>& locales);

// Returns the next line typed after `prompt`, which the editor shows and keeps
// in place as the line is edited, with its line end; "" at the end of the input.
std::string read_edited_line(std::string_view prompt);

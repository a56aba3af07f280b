// Line editing and recall at a terminal, as interactive shells give it: the
// line being typed is edited in place, and the arrow keys recall the lines
// entered in this run, which are kept in memory alone. A build without a line
// editor reads lines as the terminal gives them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reads up to `capacity` bytes typed into `data`, waiting for them; returns
// how many, 0 at the end of the input.
using typing_fn = std::size_t (*)(char* data, std::size_t capacity);

// Starts editing the lines typed at the terminal of standard input and output,
// where this build can and the terminal can move its cursor: the editor reads
// the keys from `typing`, and reads them and measures the prompts in the first
// of `locales` that is installed. Returns whether it did.
bool start_line_editing(const std::vector<std::string>& locales, typing_fn typing);

// Returns the next line typed after `prompt`, which the editor shows and keeps
// in place as the line is edited, with its line end; "" at the end of the input.
std::string read_edited_line(std::string_view prompt);

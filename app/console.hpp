// The process's standard input and output, unconverted bytes: on Windows the C
// runtime's text mode turns each line feed into CR LF.
#pragma once

#include <cstddef>
#include <string_view>

// Reads up to `capacity` bytes of standard input into `data`; returns how many,
// 0 at the end of the input or when reading fails.
std::size_t read_stdin(char* data, std::size_t capacity);

// Writes all of `bytes` to standard output; a failed write is given up silently.
void write_stdout(std::string_view bytes);

// Returns whether standard output is a terminal.
bool stdout_is_terminal();

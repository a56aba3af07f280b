// The process's standard input and output. Pipes and files carry the program's
// own bytes (on Windows with CR LF line ends, as the C runtime's text mode
// writes them); a terminal gets the texts in the encoding it shows, and a
// Windows console is written and read in UTF-16. A read or write that fails ends
// the program with a message on standard error and exit status 1.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/encoding.hpp"
#include "io/reader.hpp"

// Looks at what standard input and output are, and returns the encoding to
// write the texts in there: `own`, the program's, to a pipe or a file; at a
// terminal the one it shows. Call once, before the rest.
text_encoding open_console(text_encoding own);

// Reads up to `capacity` bytes of standard input into `data`; returns how many,
// 0 at the end of the input. Waits for a descriptor that is not ready yet.
std::size_t read_input(char* data, std::size_t capacity);

// Returns where the prompts go: to the line editor, which shows each as it reads
// the line typed after it, where lines are edited; none elsewhere, so that they
// go out with the rest of the output.
reader::prompt_fn input_prompt();

// Writes all of `bytes` to standard output.
void write_output(std::string_view bytes);

// Returns whether standard output is a terminal or a console.
bool output_is_terminal();

// A text file saved as UTF-8 by older Notepad, among others, begins with a byte
// order mark, which UTF-8 readers skip: for the UTF-8 program it is no entry.
#pragma once

#include "io/reader.hpp"

// Returns a fill that hands on what `fill` reads, less the three bytes of a
// UTF-8 byte order mark (EF BB BF) at the very start of the input; a mark
// anywhere else, or the start of one that breaks off, is handed on as it came.
// The reader that calls it asks for 3 bytes at the least.
reader::fill_fn skipping_byte_order_mark(reader::fill_fn fill);

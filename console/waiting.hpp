// Reading and writing a POSIX descriptor that another program may have left
// non-blocking: it says "not yet" (EAGAIN) where a blocking one would wait,
// and these wait instead of taking that for an end or a failure. A failure
// ends the program with its message.
#pragma once

#include <cstddef>
#include <string_view>

// Reads up to `capacity` bytes of descriptor `fd` into `data`, waiting for
// them; returns how many, 0 at the end. A read that a signal cuts short is
// made again, after `interrupted` where one is given.
std::size_t read_waiting(int fd, char* data, std::size_t capacity, void (*interrupted)() = nullptr);

// Writes all of `bytes` to descriptor `fd`, waiting where it takes less.
void write_waiting(int fd, std::string_view bytes);

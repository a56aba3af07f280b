// Waiting on a POSIX descriptor that another program left non-blocking: it
// says "not yet" (EAGAIN) where a blocking one would wait, and the program
// waits instead of taking that for an end or a failure.
#pragma once

#include <string_view>

// Returns whether `error` (an errno) is a non-blocking descriptor's "not yet".
bool not_yet(int error);

// Waits until descriptor `fd` is ready for poll's `events`; a failure ends the
// program, saying that `what` failed.
void wait_until_ready(int fd, short events, std::string_view what);

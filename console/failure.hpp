// How the program ends when a read or a write fails: one line on standard error,
// "<program>: <what>: <reason>", and exit status 1.
#pragma once

#include <string_view>

inline constexpr std::string_view cannot_read = "cannot read the input";
inline constexpr std::string_view cannot_write = "cannot write the output";

// Says that `what` failed for `reason`, and ends the program.
[[noreturn]] void fail(std::string_view what, std::string_view reason);

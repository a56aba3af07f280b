// Whole numbers from a byte stream of any length, taken as scanf's "%d" takes
// them, in constant memory.
#pragma once

#include "io/reader.hpp"

// What one read of a number found.
struct entry {
  enum class kind { number, not_a_number, end };
  kind what;
  // The number when there is one. Beyond +-entry_limit it is held at that bound,
  // which keeps every range test on it exact.
  long long value;
};

inline constexpr long long entry_limit = 1'000'000'000'000;

// Reads the next decimal integer: white space and line ends are skipped, then an
// optional sign and the digits are taken; what follows stays for the next read.
// Where no digit comes, the rest of that line, its line end included, is dropped
// and not_a_number returned.
entry read_entry(reader& in);

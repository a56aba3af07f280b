// The texts of the rate report and the change-point table. Every program holds
// them in each encoding of encodings.def (CP949 for the Korean Windows console,
// and UTF-8), as the set texts_<name>. texts.cpp is written once, in UTF-8, and
// compiled once for each: as it stands, and as copies whose literals hold the
// bytes of another encoding (cmake/encode_texts.py).
#pragma once

#include <string_view>

#include "reports/format.hpp"

struct report_texts {
  // Rate report, with the level, the remaining duration and the range of values.
  format_string<int, char> reduction_rate;
  format_string<int, char> remaining_duration;
  format_string<int, char, int, int> needed_range;
  format_string<int, int> suitable_values;

  // Change-point table: the heading, a row for each segment, the fixed last row.
  std::string_view table_heading;
  format_string<int, int, char> table_row_one_digit;
  format_string<int, int, char> table_row_two_digits;
  format_string<int, int, char> table_row_three_digits;
  format_string<char> table_last_row;
};

#define RESIST_ENCODING(name, codec, program, character_sets, description) \
  namespace texts_##name {                                                 \
    extern const report_texts report;                                      \
  }
#include "encodings.def"
#undef RESIST_ENCODING

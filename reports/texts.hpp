// The texts of the rate report and the change-point table. Each program links
// the encoding it writes: CP949 for the Korean Windows console, or UTF-8.
#pragma once

#include <string_view>

namespace text {

// Rate report, with the level, the remaining duration and the range of values.
extern const std::string_view reduction_rate;
extern const std::string_view remaining_duration;
extern const std::string_view needed_range;
extern const std::string_view suitable_values;

// Change-point table: the heading, a row for each segment, the fixed last row.
extern const std::string_view table_heading;
extern const std::string_view table_row_one_digit;
extern const std::string_view table_row_two_digits;
extern const std::string_view table_row_three_digits;
extern const std::string_view table_last_row;

}  // namespace text

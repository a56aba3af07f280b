// The texts of the dialogue. Each program links the encoding it writes: CP949
// for the Korean Windows console, or UTF-8.
#pragma once

#include <string_view>

namespace text {

// The introduction, written once at the start.
extern const std::string_view intro_first;
extern const std::string_view intro_second;

extern const std::string_view base_prompt;
extern const std::string_view additional_prompt;
extern const std::string_view out_of_range;
extern const std::string_view not_an_integer;

// After an accepted sum: the sum, then the relative change of the remaining
// duration, as a decrease or an increase.
extern const std::string_view sum_line;
extern const std::string_view decrease_line;
extern const std::string_view increase_line;

}  // namespace text

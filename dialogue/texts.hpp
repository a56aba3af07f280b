// The texts of the dialogue, with those of the reports that it writes, in both
// encodings a program can write: CP949 for the Korean Windows console, and
// UTF-8. texts.cpp is written once, in UTF-8, and compiled twice, as the reports'
// texts are.
#pragma once

#include <string_view>

#include "reports/texts.hpp"

struct dialogue_texts {
  // The introduction, written once at the start.
  std::string_view intro_first;
  std::string_view intro_second;

  std::string_view base_prompt;
  std::string_view additional_prompt;
  std::string_view out_of_range;
  std::string_view not_an_integer;

  // After an accepted sum: the sum, then the relative change of the remaining
  // duration, as a decrease or an increase.
  format_string<int> sum_line;
  format_string<float, char> decrease_line;
  format_string<float, char> increase_line;

  // The reports' texts in the same encoding.
  const report_texts& report;
};

namespace texts_utf8 {
extern const dialogue_texts dialogue;
}

namespace texts_cp949 {
extern const dialogue_texts dialogue;
}

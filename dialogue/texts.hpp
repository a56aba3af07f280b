// The texts of the dialogue, with those of the reports that it writes, in each
// encoding of encodings.def, as the set texts_<name>. texts.cpp is written once,
// in UTF-8, and compiled once for each encoding, as the reports' texts are.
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

#define RESIST_ENCODING(name, codec, program, character_sets, description) \
  namespace texts_##name {                                                 \
    extern const dialogue_texts dialogue;                                  \
  }
#include "encodings.def"
#undef RESIST_ENCODING

// What the calculator writes, as the tests know it apart from the code: the
// texts of texts.json and the curve from exact arithmetic, which expected.py
// makes into expected_facts.hpp, put together as the dialogue writes them.
#pragma once

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "expected_facts.hpp"

namespace expected {

// A number to fill into a text, by its name there, as it is written.
struct field {
  field(std::string_view field_name, int number) : name(field_name), value(std::to_string(number)) {}
  field(std::string_view field_name, std::string_view written) : name(field_name), value(written) {}
  std::string_view name;
  std::string value;
};

// Returns `text` with each {name} of `fields` filled in, and each {name:<width}
// filled with blanks up to width characters.
inline std::string fill(std::string_view text, std::initializer_list<field> fields) {
  std::string out;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
    const std::size_t close = text.find('}', open);
    std::string_view name = text.substr(open + 1, close - open - 1);
    std::size_t width = 0;
    if (const std::size_t colon = name.find(":<"); colon != std::string_view::npos) {
      width = std::stoul(std::string(name.substr(colon + 2)));
      name = name.substr(0, colon);
    }
    out += text.substr(0, open);
    for (const field& f : fields) {
      if (f.name == name) out += f.value + std::string(width > f.value.size() ? width - f.value.size() : 0, ' ');
    }
    text.remove_prefix(close + 1);
  }
  return out += text;
}

// The texts as the dialogue writes them around its prompts.
inline const std::string intro = std::string(utf8::intro) + "\n\n";
inline const std::string base_prompt(utf8::base_prompt);
inline const std::string additional_prompt = "\n\n" + std::string(utf8::additional_prompt);
inline const std::string out_of_range(utf8::out_of_range);
inline const std::string not_an_integer(utf8::not_an_integer);

// Returns the sum line of `value`, without its line end.
inline std::string sum(int value) { return fill(utf8::sum_line, {{"value", value}}); }

// Return the relative-change lines, without their line ends, of `change` as written.
inline std::string decrease(std::string_view change) { return fill(utf8::decrease, {{"change", change}}); }
inline std::string increase(std::string_view change) { return fill(utf8::increase, {{"change", change}}); }

// Returns the row of the change-point table for `value` and its `level`.
inline std::string table_row(int value, int level) {
  return fill(utf8::table_row, {{"value", value}, {"level", level}}) + "\n";
}

// Returns the run of the curve that `value` (1 to 562) lies in.
inline const level_run& run_of(int value) {
  for (const level_run& run : curve) {
    if (value <= run.last) return run;
  }
  return curve[std::size(curve) - 1];
}

// Returns the rate report of `level`, whose values run from `first` to `last`,
// its last line open.
inline std::string report_text(int level, int first, int last) {
  return fill(utf8::report,
              {{"level", level}, {"remaining", 100 - level}, {"first", first}, {"last", last}, {"next", last + 1}});
}

// Returns the rate report of resistance value `value`.
inline std::string report_of(int value) {
  const level_run& run = run_of(value);
  return report_text(run.level, run.first, run.last);
}

}  // namespace expected

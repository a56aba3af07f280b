// Runs the whole dialogue on arbitrary bytes and checks what must hold for every
// input: the output is the program's own texts and numbers in the dialogue's
// order, every prompt is followed by its answer or by the end, every sum lies
// from 0 to 500, everything written is out before each read, and the dialogue
// reads the input to its end and not past it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/dialogue.hpp"
#include "model/resistance.hpp"
#include "source.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes the digits at the front of `out`; returns how many.
std::size_t take_digits(std::string_view& out) {
  std::size_t n = 0;
  while (n < out.size() && is_digit(out[n])) ++n;
  out.remove_prefix(n);
  return n;
}

// Takes `format` from the front of `out`: its literal bytes as they stand, "%d"
// as an optional minus and digits (appended to `numbers`), "%c" as a percent
// sign, "%.2f" as digits, a point and two digits. Returns false on a mismatch,
// and then leaves `out` as it was.
bool take(std::string_view& whole, std::string_view format, std::vector<long long>& numbers) {
  std::string_view out = whole;
  while (!format.empty()) {
    if (format.starts_with("%d")) {
      const bool negative = out.starts_with('-');
      if (negative) out.remove_prefix(1);
      const std::string_view digits = out;
      const std::size_t n = take_digits(out);
      if (n == 0 || n > 12) return false;
      const long long value = std::stoll(std::string(digits.substr(0, n)));
      numbers.push_back(negative ? -value : value);
      format.remove_prefix(2);
    } else if (format.starts_with("%c")) {
      if (!out.starts_with('%')) return false;
      out.remove_prefix(1);
      format.remove_prefix(2);
    } else if (format.starts_with("%.2f")) {
      if (take_digits(out) == 0 || !out.starts_with('.')) return false;
      out.remove_prefix(1);
      if (take_digits(out) != 2) return false;
      format.remove_prefix(4);
    } else {
      const std::size_t literal = std::min(format.find('%'), format.size());
      if (!out.starts_with(format.substr(0, literal))) return false;
      out.remove_prefix(literal);
      format.remove_prefix(literal);
    }
  }
  whole = out;
  return true;
}

bool take(std::string_view& out, std::string_view format) {
  std::vector<long long> ignored;
  return take(out, format, ignored);
}

bool take_line(std::string_view& out, std::string_view text) {
  std::string_view rest = out;
  if (!take(rest, text) || !take(rest, "\n")) return false;
  out = rest;
  return true;
}

// Takes a rate report and returns its level.
int take_report(std::string_view& out, const report_texts& report) {
  std::vector<long long> n;
  require(take(out, report.reduction_rate.text(), n) && take(out, report.remaining_duration.text(), n) &&
              take(out, report.needed_range.text(), n) && take(out, report.suitable_values.text(), n),
          "a rate report");
  // level, remaining, level, first, last, first, next
  const long long level = n[0];
  require(level >= 0 && level <= 76 && n[1] == 100 - level && n[2] == level, "the report's level");
  require(n[5] == n[3] && n[6] == n[4] + 1 && n[3] <= n[4], "the report's run");
  require(level == 0 || (endure_fn(static_cast<int>(n[3])) == level && endure_fn(static_cast<int>(n[4])) == level),
          "the run has the report's level");
  return static_cast<int>(level);
}

void take_table(std::string_view& out, const report_texts& report) {
  require(take_line(out, report.table_heading), "the table's heading");
  for (int row = 0; row < 9; ++row) require(take(out, report.table_row_one_digit.text()), "a table row");
  for (int row = 0; row < 28; ++row) require(take(out, report.table_row_two_digits.text()), "a table row");
  for (int row = 0; row < 20; ++row) require(take(out, report.table_row_three_digits.text()), "a table row");
  require(take(out, report.table_last_row.text()), "the table's last row");
}

void check_output(std::string_view out, const dialogue_texts& text) {
  require(take_line(out, text.intro_first) && take_line(out, text.intro_second) && take(out, "\n"), "the introduction");
  bool base = true;
  int level = 0;
  for (;;) {
    if (base) {
      require(take(out, text.base_prompt), "the base-entry prompt");
    } else {
      require(take(out, "\n\n") && take(out, text.additional_prompt), "the additional prompt");
    }
    if (out.empty()) return;
    if (take_line(out, text.not_an_integer) || take_line(out, text.out_of_range)) continue;
    if (base) {
      if (out.starts_with(text.report.table_heading)) {
        take_table(out, text.report);
      } else {
        level = take_report(out, text.report);
        require(level > 0, "a base value of at least 1");
        base = false;
      }
      continue;
    }
    if (take(out, "\n")) {
      base = true;
      continue;
    }
    std::vector<long long> sum;
    require(take(out, text.sum_line.text(), sum), "a sum line");
    require(sum[0] >= 0 && sum[0] <= 500, "a sum from 0 to 500");
    const int new_level = take_report(out, text.report);
    require(new_level == endure_fn(static_cast<int>(sum[0])), "the sum's level");
    require(take(out, (new_level < level ? text.increase_line : text.decrease_line).text()),
            "the relative change of the levels");
    level = new_level;
  }
}

// Every set of texts, as encodings.def declares them.
const dialogue_texts* const every_texts[] = {
#define RESIST_ENCODING(name, codec, program, character_sets, description) &texts_##name::dialogue,
#include "encodings.def"
#undef RESIST_ENCODING
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string output;
  writer out([&output](std::string_view bytes) { output += bytes; });
  // One input in two, the prompts are handed to the reader, as a line editor
  // takes them, after all that was written before each; they go where a pipe
  // has them, so the output is checked as one.
  reader::prompt_fn handed;
  if (size % 4 >= 2) {
    handed = [&](std::string_view prompt) {
      require(out.buffered() == 0, "everything written is out before a prompt is handed over");
      output += prompt;
    };
  }
  // Small and varied fills, so that refills fall inside numbers and lines.
  source src(std::string_view(reinterpret_cast<const char*>(data), size), 1 + size % 13, std::move(handed));
  src.watch(out);
  // Each set of texts in turn.
  const dialogue_texts& texts = *every_texts[size % std::size(every_texts)];
  run_dialogue(src.in, out, texts);
  out.flush();
  require(!src.read_past_end, "no read after the end of the input");
  require(!src.filled_before_flush, "everything written is out before each read");
  require(src.ended && src.rest.empty(), "the dialogue ends only at the end of the input");
  check_output(output, texts);
  return 0;
}

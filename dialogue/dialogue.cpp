#include "dialogue/dialogue.hpp"

#include "dialogue/entry.hpp"
#include "model/resistance.hpp"
#include "reports/change_table.hpp"
#include "reports/print.hpp"
#include "reports/rate_report.hpp"

namespace {

bool in_range(long long value) { return value >= lowest_value && value <= highest_value; }

// The dialogue's state: i is 1 at base entry and 0 at additional entry; endure and
// reduce are the current resistance value and its level, which `accepted` hears of.
struct dialogue_state {
  const dialogue_texts& texts;
  const accepted_fn& accepted;
  int i = 1;
  int endure = 0;
  int reduce = 0;
};

// Makes `value` and its `level` the current ones, and says so.
void make_current(dialogue_state& s, int value, int level) {
  s.endure = value;
  s.reduce = level;
  if (s.accepted) s.accepted(value, level);
}

void write_introduction(writer& out, const dialogue_texts& texts) {
  write_line(out, texts.intro_first);
  write_line(out, texts.intro_second);
  out.put('\n');
}

// One pass of base entry; returns false when the input has ended.
bool base_entry(reader& in, writer& out, dialogue_state& s) {
  const dialogue_texts& text = s.texts;
  out.write(text.base_prompt);
  const entry e = read_entry(in);
  if (e.what == entry::kind::end) return false;
  if (e.what == entry::kind::not_a_number) {
    write_line(out, text.not_an_integer);
  } else if (!in_range(e.value)) {
    write_line(out, text.out_of_range);
  } else if (e.value == 0) {
    endure_table(out, text.report);
  } else {
    const int value = static_cast<int>(e.value);
    const int level = endure_fn(value);
    en_return(out, text.report, level);
    make_current(s, value, level);
    s.i = 0;
  }
  return true;
}

// One pass of additional entry; returns false when the input has ended.
bool additional_entry(reader& in, writer& out, dialogue_state& s) {
  const dialogue_texts& text = s.texts;
  write_line(out, "\n");
  out.write(text.additional_prompt);
  const entry e = read_entry(in);
  if (e.what == entry::kind::end) return false;
  if (e.what == entry::kind::not_a_number) {
    write_line(out, text.not_an_integer);
    return true;
  }
  if (e.value == 0) {
    out.put('\n');
    s.i = 1;
    return true;
  }
  // The amount is held within +-entry_limit, so the sum is exact.
  const long long sum = s.endure + e.value;
  if (!in_range(sum)) {
    write_line(out, text.out_of_range);
    return true;
  }
  const int endure_plus = static_cast<int>(sum);
  const int reduce_plus = endure_fn(endure_plus);
  print(out, text.sum_line, endure_plus);
  en_return(out, text.report, reduce_plus);
  // The text follows the levels, not the sign of the amount: equal levels are a
  // decrease of 0.00.
  if (reduce_plus < s.reduce) {
    print(out, text.increase_line, -plus_eff(s.reduce, reduce_plus), '%');
  } else {
    print(out, text.decrease_line, plus_eff(s.reduce, reduce_plus), '%');
  }
  make_current(s, endure_plus, reduce_plus);
  return true;
}

}  // namespace

void run_dialogue(reader& in, writer& out, const dialogue_texts& texts, const accepted_fn& accepted) {
  in.tie(out);
  write_introduction(out, texts);
  dialogue_state s{.texts = texts, .accepted = accepted};
  for (;;) {
    const bool more = s.i == 1 ? base_entry(in, out, s) : additional_entry(in, out, s);
    if (!more) return;
  }
}

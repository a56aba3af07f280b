#include "dialogue/dialogue.hpp"

#include "dialogue/entry.hpp"
#include "model/resistance.hpp"
#include "reports/change_table.hpp"
#include "reports/print.hpp"
#include "reports/rate_report.hpp"

namespace {

bool in_range(long long value) { return value >= lowest_value && value <= highest_value; }

// The dialogue's states, the values its state i takes.
enum : int { additional_entry = 0, base_entry = 1, introduction = 2 };

// The dialogue's state: i, and endure and reduce, the current resistance value
// and its level, which `accepted` hears of.
struct dialogue_state {
  const dialogue_texts& texts;
  const accepted_fn& accepted;
  int i = introduction;
  int endure = 0;
  int reduce = 0;
};

// Makes `value` and its `level` the current ones, and says so.
void make_current(dialogue_state& s, int value, int level) {
  s.endure = value;
  s.reduce = level;
  if (s.accepted) s.accepted(value, level);
}

// Puts out `prompt` and returns the entry typed after it.
entry ask(reader& in, std::string_view prompt) {
  in.prompt(prompt);
  return read_entry(in);
}

// The introduction, once; goes on to base entry.
bool introduce(writer& out, dialogue_state& s) {
  write_line(out, s.texts.intro_first);
  write_line(out, s.texts.intro_second);
  out.put('\n');
  s.i = base_entry;
  return true;
}

// One pass of base entry; returns false when the input has ended.
bool ask_for_value(reader& in, writer& out, dialogue_state& s) {
  const dialogue_texts& text = s.texts;
  const entry e = ask(in, text.base_prompt);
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
    s.i = additional_entry;
  }
  return true;
}

// One pass of additional entry; returns false when the input has ended.
bool ask_for_amount(reader& in, writer& out, dialogue_state& s) {
  const dialogue_texts& text = s.texts;
  write_line(out, "\n");
  const entry e = ask(in, text.additional_prompt);
  if (e.what == entry::kind::end) return false;
  if (e.what == entry::kind::not_a_number) {
    write_line(out, text.not_an_integer);
    return true;
  }
  if (e.value == 0) {
    out.put('\n');
    s.i = base_entry;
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

// One pass of the state the dialogue is in; returns false when the input has ended.
bool step(reader& in, writer& out, dialogue_state& s) {
  switch (s.i) {
    case introduction:
      return introduce(out, s);
    case base_entry:
      return ask_for_value(in, out, s);
    default:
      return ask_for_amount(in, out, s);
  }
}

}  // namespace

void run_dialogue(reader& in, writer& out, const dialogue_texts& texts, const accepted_fn& accepted) {
  in.tie(out);
  dialogue_state s{.texts = texts, .accepted = accepted};
  while (step(in, out, s)) {
  }
}

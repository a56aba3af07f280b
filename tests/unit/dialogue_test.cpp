// The whole dialogue driven from a string, in the UTF-8 texts.
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.hpp"
#include "expected.hpp"
#include "same_text.hpp"
#include "source.hpp"

namespace {

using namespace expected;

// Returns whether `line` is written from `text`: it begins as the text does, up
// to the first number filled in.
bool written_from(std::string_view line, std::string_view text) {
  // A text with no brace is compared whole, because find then gives npos and substr takes
  // everything. The match is on the beginning alone, so what the number is and what follows it go
  // unchecked here.
  return line.starts_with(text.substr(0, text.find('{')));
}

// Returns all the dialogue writes for `input`, less the introduction.
std::string after_intro(std::string_view input) {
  // A mismatch in the introduction is recorded without stopping, but output shorter than the
  // introduction makes the last substr throw std::out_of_range, which fails the calling test.
  source src(input);
  capture cap;
  run_dialogue(src.in, cap.out, texts_utf8::dialogue);
  const std::string& all = cap.text();
  EXPECT_SAME_TEXT(all.substr(0, intro.size()), intro);
  return all.substr(intro.size());
}

// Returns `lines`, each with its line end.
std::string lines_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Returns the lines that tell of sums and messages, in order.
std::string outcomes(std::string_view input) {
  // For "100\nten\n10\n" this keeps three lines: the message for "ten", the sum 110 and its
  // relative change. Reports, tables and bare prompts are dropped.
  const std::string out = after_intro(input);
  std::string lines;
  std::size_t start = 0;
  // Each round takes one line that has its line end. Text after the last line end is left out,
  // which is where the closing prompt stands.
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    std::string line = out.substr(start, end - start);
    // A message can follow a prompt on its line, since the typed input is not echoed.
    for (const std::string_view prompt : {utf8::base_prompt, utf8::additional_prompt}) {
      // These are the bare prompts of the utf8 texts. The additional_prompt of namespace expected
      // begins with two line ends and could not match inside a single line.
      if (line.starts_with(prompt)) line.erase(0, prompt.size());
    }
    // The sum and change lines hold a number, so they are matched by their beginning. The two
    // messages hold none and must match whole.
    if (written_from(line, utf8::sum_line) || written_from(line, utf8::decrease) ||
        written_from(line, utf8::increase) || line == out_of_range || line == not_an_integer) {
      lines += line + "\n";
    }
    start = end + 1;
  }
  return lines;
}

// End of input at base entry leaves the prompt open: nothing, not even a line end, may follow it.
TEST(run_dialogue, writes_only_the_introduction_and_a_prompt_on_empty_input) {
  EXPECT_SAME_TEXT(after_intro(""), base_prompt);
}

// "abc" leaves the dialogue at base entry, while "- 7", a sign with no digit behind it, leaves it
// at additional entry with 100 still current. The last line counts as two entries: its 0 returns
// to base entry and its "x1F" is then refused there.
TEST(run_dialogue, answers_bad_input_with_a_message_and_asks_again_in_the_same_state) {
  EXPECT_SAME_TEXT(after_intro("abc\n100\n- 7\n0x1F\n"),
                   base_prompt + not_an_integer + "\n" +            //
                       base_prompt + report_of(100) +               //
                       additional_prompt + not_an_integer + "\n" +  //
                       additional_prompt + "\n" +                   // 0 of 0x1F: back to base entry
                       base_prompt + not_an_integer + "\n" +        // x1F
                       base_prompt);
}

// The 10 after "ten" is added to 100, giving 110. The level goes from 57 to 58, so what remains
// falls from 43 to 42, and 1/43 is written as 2.33.
TEST(run_dialogue, keeps_the_current_value_across_bad_input) {
  EXPECT_SAME_TEXT(outcomes("100\nten\n10\n"), lines_of({not_an_integer, sum(110), decrease("2.33")}));
}

// A sum of 0 differs from an entry of 0: the dialogue stays at additional entry and the next 5 is
// added to 0. The change from 43 remaining to 100 is 57/43, or 132.56 percent. The report is
// spelled out as 0, 0, 0 because run_of serves values from 1 up.
TEST(run_dialogue, takes_a_sum_of_0_as_resistance_0) {
  EXPECT_SAME_TEXT(after_intro("100 -100 5"), base_prompt + report_of(100) + additional_prompt + sum(0) + "\n" +
                                                  report_text(0, 0, 0) + "\n" + increase("132.56") + "\n" +
                                                  additional_prompt + sum(5) + "\n" + report_of(5) + "\n" +
                                                  decrease("20.00") + "\n" + additional_prompt);
}

// Numbers too large for an int still count as numbers, so they get the range message and not the
// one for bad entries. The final 500 is accepted, which puts the upper bound inside the range.
TEST(run_dialogue, rejects_values_outside_0_to_500_at_base_entry) {
  EXPECT_SAME_TEXT(after_intro("-1 601 99999999999 -2147483648 500"),
                   base_prompt + out_of_range + "\n" + base_prompt + out_of_range + "\n" + base_prompt + out_of_range +
                       "\n" + base_prompt + out_of_range + "\n" + base_prompt + report_of(500) + additional_prompt);
}

// The first number of each input is the base and the later ones are added to the running sum. A
// refused sum leaves that value as it was: after 480, adding 30 is refused and adding 10 gives
// 490. The change compares what remains of 100 after the level, so 100 to 110 is 43 to 42, a
// decrease of 2.33, and a step within one level is a decrease of 0.00. An entry of 0 starts over,
// so 200 in "100 10 0 200 10" is a new base.
TEST(run_dialogue, writes_the_sum_and_the_relative_change_of_each_amount) {
  const struct {
    std::string_view input;
    std::vector<std::string> expected;
  } cases[] = {
      {"100 10 -30", {sum(110), decrease("2.33"), sum(80), increase("9.52")}},
      {"100 10 10", {sum(110), decrease("2.33"), sum(120), decrease("2.38")}},
      {"480 30 10", {out_of_range, sum(490), decrease("0.00")}},
      {"490 10 -10 11", {sum(500), decrease("0.00"), sum(490), decrease("0.00"), out_of_range}},
      {"100 -99", {sum(1), increase("130.23")}},
      {"100 -101", {out_of_range}},
      {"100 1", {sum(101), decrease("0.00")}},
      {"500 -499", {sum(1), increase("312.50")}},
      {"1 499", {sum(500), decrease("75.76")}},
      {"500 2147483647 -2147483648 -1", {out_of_range, out_of_range, sum(499), decrease("0.00")}},
      {"500 99999999999 -99999999999 +1", {out_of_range, out_of_range, out_of_range}},
      {"1 99999999999999999999 -1", {out_of_range, sum(0), increase("1.01")}},
      {"100 10 0 200 10", {sum(110), decrease("2.33"), sum(210), decrease("2.86")}},
      // Exact halves, rounded away from zero.
      {"248 21", {sum(269), decrease("3.13")}},
      {"18 2", {sum(20), decrease("1.56")}},
      {"18 -15", {sum(3), increase("34.38")}},
      {"248 -247", {sum(1), increase("209.38")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_SAME_TEXT(outcomes(c.input), lines_of(c.expected));
  }
}

// Of the four zeros, the third follows 100 and returns to base entry without a table, so three
// tables are expected.
TEST(run_dialogue, writes_the_table_for_0_at_base_entry_and_never_the_introduction_again) {
  const std::string out = after_intro("0 0 100 0 0");
  // The line ends on both sides make the heading count only where it fills a whole line.
  const std::string heading = "\n" + std::string(utf8::table_heading) + "\n";
  std::size_t tables = 0;
  for (std::size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at + 1)) {
    ++tables;
  }
  EXPECT_EQ(tables, 3u);
  EXPECT_EQ(out.find(utf8::intro), std::string::npos);
  // The last entry asks for a table, so the output must close with the row of the highest value
  // and a fresh base prompt.
  const std::string end =
      table_row(expected::highest_value, run_of(expected::highest_value).level) + "\n" + base_prompt;
  EXPECT_ENDS_WITH_TEXT(out, end);
}

// Traced through: 100 and 110 are accepted, the line of "abc 5" is dropped with its 5, 1000 would
// make 1110 and is refused, one 0 returns and the next writes the table. Then 50 is accepted, -50
// brings the sum to 0, which is told with level 0, and 601 is refused.
TEST(run_dialogue, tells_of_each_accepted_value_with_its_level) {
  source src("100 10\nabc 5\n1000 0 0 50 -50 601");
  capture cap;
  std::vector<std::pair<int, int>> accepted;
  run_dialogue(src.in, cap.out, texts_utf8::dialogue,
               [&](int value, int level) { accepted.emplace_back(value, level); });
  // Refused values and sums, bad entries, returns and tables tell nothing.
  EXPECT_EQ(accepted, (std::vector<std::pair<int, int>>{{100, 57}, {110, 58}, {50, 48}, {0, 0}}));
}

TEST(run_dialogue, has_written_everything_up_to_the_prompt_whenever_it_waits_for_input) {
  // One byte a fill, so that the dialogue also waits inside numbers, white space
  // and bad entries: it writes nothing while it reads an entry.
  const std::string_view input = "100\n10 -30\nabc\n0\n0\n601\n";
  std::string written;
  // The string holds just what the writer has drained, so text still in the buffer would be
  // missing from the snapshots taken below.
  writer out([&written](std::string_view block) { written += block; });
  std::vector<std::string> seen_at_fill;
  std::string_view rest = input;
  // The reader calls this whenever it needs more input, which is the moment a user would be waited
  // for. Returning 0 tells it that the input has ended.
  reader in([&](char* data, std::size_t) {
    EXPECT_EQ(out.buffered(), 0u) << "at fill " << seen_at_fill.size();
    seen_at_fill.push_back(written);
    if (rest.empty()) return std::size_t{0};
    data[0] = rest.front();
    rest.remove_prefix(1);
    return std::size_t{1};
  });
  run_dialogue(in, out, texts_utf8::dialogue);
  // There is one fill for each byte and one that finds the end. The check is an ASSERT because
  // front and back below need a list that is not empty.
  ASSERT_EQ(seen_at_fill.size(), input.size() + 1);
  EXPECT_SAME_TEXT(seen_at_fill.front(), intro + base_prompt);
  const std::string last = out_of_range + "\n" + base_prompt;
  EXPECT_ENDS_WITH_TEXT(seen_at_fill.back(), last);
  // Each snapshot must end in an open prompt, also those taken in the middle of an entry, where
  // the prompt is still the last thing written.
  for (std::size_t k = 0; k < seen_at_fill.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "fill " << k);
    const std::string_view line = ending_like(seen_at_fill[k], "");
    ASSERT_TRUE(line == utf8::base_prompt || line == utf8::additional_prompt) << "the last line: \"" << line << '"';
  }
}

}  // namespace

namespace {

TEST(run_dialogue, hands_each_prompt_to_the_reader_and_writes_the_rest_as_before) {
  const std::string_view input = "100 10\nx\n0 0\n";
  // This run has no function to show prompts, so its text holds them in place and serves as the
  // reference.
  capture plain;
  source plain_src(input);
  run_dialogue(plain_src.in, plain.out, texts_utf8::dialogue);

  // Where the reader shows the prompts, each comes after all that was written
  // before it, and together they make what a pipe gets.
  capture cap;
  std::vector<std::string> prompts;
  std::string together;
  std::size_t shown = 0;
  // The function gets each prompt apart from the output. Joining what was drained since the
  // previous prompt, then the prompt itself, rebuilds the order a user sees, and `shown` marks how
  // much of the output is already joined.
  source src(input, 16 * 1024, [&](std::string_view prompt) {
    together += cap.bytes.substr(shown) + std::string(prompt);
    shown = cap.bytes.size();
    prompts.emplace_back(prompt);
  });
  run_dialogue(src.in, cap.out, texts_utf8::dialogue);
  // What follows the last prompt may still be buffered, so it is taken from text() and not from
  // the bytes drained so far.
  together += cap.text().substr(shown);
  const std::string base(utf8::base_prompt), additional(utf8::additional_prompt);
  // The prompts follow the entries: 100, 10 and the refused x each lead to the additional prompt,
  // the first 0 back to base and the second 0, after its table, to base again. The blank lines
  // before an additional prompt stay in the output.
  EXPECT_EQ(prompts, (std::vector<std::string>{base, additional, additional, additional, base, base}));
  EXPECT_SAME_TEXT(together, plain.text());
}

}  // namespace

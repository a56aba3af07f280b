// The whole dialogue driven from a string, in the UTF-8 texts.
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.hpp"
#include "curve.hpp"
#include "source.hpp"

namespace {

const std::string intro =
    "상태이상내성 표를 보기 위해선 '0'을,\n"
    "상태이상 지속시간 감소율을 알기 위해선 그에 맞는 상태이상 내성 값을 입력하세요\n"
    "다시 시작하기 위해선 '추가 상태이상내성 수치:'에 '0'을 입력하세요\n"
    "\n";
const std::string base_prompt = "상태이상내성 수치:";
const std::string additional_prompt = "\n\n추가 상태이상내성 수치:";
const std::string range_message = "상태이상 내성은 음수거나 500 초과일 수 없습니다";
const std::string integer_message = "상태이상 내성은 정수여야 합니다";

std::string sum(int value) { return "상태이상 수치:" + std::to_string(value); }
std::string decrease(const char* change) {
  return std::string("기존대비 상태이상 지속시간 감소율:") + change + "%";
}
std::string increase(const char* change) {
  return std::string("기존대비 상태이상 지속시간 증가율:") + change + "%";
}

// Returns all the dialogue writes for `input`, less the introduction.
std::string after_intro(std::string_view input) {
  source src(input);
  capture cap;
  run_dialogue(src.in, cap.out, texts_utf8::dialogue);
  const std::string& all = cap.text();
  EXPECT_EQ(all.substr(0, intro.size()), intro);
  return all.substr(intro.size());
}

// Returns the lines that tell of sums and messages, in order.
std::vector<std::string> outcomes(std::string_view input) {
  const std::string out = after_intro(input);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    std::string line = out.substr(start, end - start);
    // A message can follow a prompt on its line, since the typed input is not echoed.
    for (const std::string& prompt : {base_prompt, std::string("추가 상태이상내성 수치:")}) {
      if (line.rfind(prompt, 0) == 0) line.erase(0, prompt.size());
    }
    if (line.rfind("상태이상 수치:", 0) == 0 || line.rfind("기존대비", 0) == 0 ||
        line == range_message || line == integer_message) {
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

TEST(run_dialogue, writes_only_the_introduction_and_a_prompt_on_empty_input) {
  EXPECT_EQ(after_intro(""), base_prompt);
}

TEST(run_dialogue, answers_bad_input_with_a_message_and_asks_again_in_the_same_state) {
  EXPECT_EQ(after_intro("abc\n100\n- 7\n0x1F\n"),
            base_prompt + integer_message + "\n" +      //
            base_prompt + report_of(100) +               //
            additional_prompt + integer_message + "\n" + //
            additional_prompt + "\n" +                   // 0 of 0x1F: back to base entry
            base_prompt + integer_message + "\n" +       // x1F
            base_prompt);
}

TEST(run_dialogue, keeps_the_current_value_across_bad_input) {
  EXPECT_EQ(outcomes("100\nten\n10\n"),
            (std::vector<std::string>{integer_message, sum(110), decrease("2.33")}));
}

TEST(run_dialogue, takes_a_sum_of_0_as_resistance_0) {
  EXPECT_EQ(after_intro("100 -100 5"),
            base_prompt + report_of(100) + additional_prompt + sum(0) + "\n" + report_text(0, 0, 0) + "\n" +
                increase("132.56") + "\n" + additional_prompt + sum(5) + "\n" + report_of(5) + "\n" +
                decrease("20.00") + "\n" + additional_prompt);
}

TEST(run_dialogue, rejects_values_outside_0_to_500_at_base_entry) {
  EXPECT_EQ(after_intro("-1 601 99999999999 -2147483648 500"),
            base_prompt + range_message + "\n" + base_prompt + range_message + "\n" +
                base_prompt + range_message + "\n" + base_prompt + range_message + "\n" +
                base_prompt + report_of(500) + additional_prompt);
}

TEST(run_dialogue, writes_the_sum_and_the_relative_change_of_each_amount) {
  const struct {
    std::string_view input;
    std::vector<std::string> expected;
  } cases[] = {
      {"100 10 -30", {sum(110), decrease("2.33"), sum(80), increase("9.52")}},
      {"100 10 10", {sum(110), decrease("2.33"), sum(120), decrease("2.38")}},
      {"480 30 10", {range_message, sum(490), decrease("0.00")}},
      {"490 10 -10 11", {sum(500), decrease("0.00"), sum(490), decrease("0.00"), range_message}},
      {"100 -99", {sum(1), increase("130.23")}},
      {"100 -101", {range_message}},
      {"100 1", {sum(101), decrease("0.00")}},
      {"500 -499", {sum(1), increase("312.50")}},
      {"1 499", {sum(500), decrease("75.76")}},
      {"500 2147483647 -2147483648 -1", {range_message, range_message, sum(499), decrease("0.00")}},
      {"500 99999999999 -99999999999 +1", {range_message, range_message, range_message}},
      {"1 99999999999999999999 -1", {range_message, sum(0), increase("1.01")}},
      {"100 10 0 200 10", {sum(110), decrease("2.33"), sum(210), decrease("2.86")}},
      // Exact halves, rounded away from zero.
      {"248 21", {sum(269), decrease("3.13")}},
      {"18 2", {sum(20), decrease("1.56")}},
      {"18 -15", {sum(3), increase("34.38")}},
      {"248 -247", {sum(1), increase("209.38")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcomes(c.input), c.expected);
  }
}

TEST(run_dialogue, writes_the_table_for_0_at_base_entry_and_never_the_introduction_again) {
  const std::string out = after_intro("0 0 100 0 0");
  const std::string heading = "\n변화기점 상태이상 지속시간 감소율\n";
  std::size_t tables = 0;
  for (std::size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at + 1)) {
    ++tables;
  }
  EXPECT_EQ(tables, 3u);
  EXPECT_EQ(out.find("다시 시작하기"), std::string::npos);
  EXPECT_TRUE(out.ends_with("500       76%\n\n" + base_prompt));
}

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
  writer out([&written](std::string_view block) { written += block; });
  std::vector<std::string> seen_at_fill;
  std::string_view rest = input;
  reader in([&](char* data, std::size_t) {
    EXPECT_EQ(out.buffered(), 0u) << "at fill " << seen_at_fill.size();
    seen_at_fill.push_back(written);
    if (rest.empty()) return std::size_t{0};
    data[0] = rest.front();
    rest.remove_prefix(1);
    return std::size_t{1};
  });
  run_dialogue(in, out, texts_utf8::dialogue);
  ASSERT_EQ(seen_at_fill.size(), input.size() + 1);
  EXPECT_EQ(seen_at_fill.front(), intro + base_prompt);
  EXPECT_TRUE(seen_at_fill.back().ends_with(range_message + "\n" + base_prompt));
  for (std::size_t k = 0; k < seen_at_fill.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "fill " << k);
    // The additional-entry prompt ends with the base-entry prompt too.
    EXPECT_TRUE(seen_at_fill[k].ends_with(base_prompt));
  }
}

}  // namespace

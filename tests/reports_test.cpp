// The reports in the UTF-8 texts; the programs' own tests check the CP949 bytes.
#include <gtest/gtest.h>

#include <string>

#include "capture.hpp"
#include "model/resistance.hpp"
#include "reports/change_table.hpp"
#include "reports/rate_report.hpp"

namespace {

std::string rate_report(int red) {
  capture cap;
  en_return(cap.out, texts_utf8::report, red);
  return cap.text();
}

TEST(en_return, writes_four_lines_for_level_57_the_last_one_open) {
  EXPECT_EQ(rate_report(57),
            "상태이상 지속시간 감소율: 57%\n"
            "상태이상 지속시간: 43%\n"
            "57%의 감소율을 가지기 위해선 100~108의 내성 수치가 필요합니다.\n"
            "적정 상태이상내성 수치:100, 109");
}

TEST(en_return, writes_the_run_and_the_next_change_point_of_each_level) {
  const struct {
    int value, level, remaining, first, last, next;
  } cases[] = {
      {1, 1, 99, 1, 1, 2},         {2, 9, 91, 2, 2, 3},         {3, 14, 86, 3, 3, 4},
      {8, 26, 74, 8, 8, 9},        {9, 27, 73, 9, 9, 10},       {10, 29, 71, 10, 10, 11},
      {14, 33, 67, 14, 15, 16},    {15, 33, 67, 14, 15, 16},    {50, 48, 52, 48, 51, 52},
      {99, 56, 44, 93, 99, 100},   {100, 57, 43, 100, 108, 109}, {200, 65, 35, 194, 209, 210},
      {477, 75, 25, 440, 477, 478}, {478, 76, 24, 478, 517, 518}, {500, 76, 24, 478, 517, 518},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string level = std::to_string(c.level);
    const std::string first = std::to_string(c.first);
    EXPECT_EQ(rate_report(endure_fn(c.value)),
              "상태이상 지속시간 감소율: " + level + "%\n" +
              "상태이상 지속시간: " + std::to_string(c.remaining) + "%\n" +
              level + "%의 감소율을 가지기 위해선 " + first + "~" + std::to_string(c.last) +
              "의 내성 수치가 필요합니다.\n" +
              "적정 상태이상내성 수치:" + first + ", " + std::to_string(c.next));
  }
}

TEST(en_return, writes_an_empty_run_for_level_0) {
  EXPECT_EQ(rate_report(0),
            "상태이상 지속시간 감소율: 0%\n"
            "상태이상 지속시간: 100%\n"
            "0%의 감소율을 가지기 위해선 0~0의 내성 수치가 필요합니다.\n"
            "적정 상태이상내성 수치:0, 1");
}

TEST(endure_table, lists_every_change_point_with_the_level_at_column_11) {
  const struct {
    int change, level;
  } rows[] = {
      {1, 1},     {2, 9},     {3, 14},    {4, 17},    {5, 20},    {6, 22},    {7, 24},
      {8, 26},    {9, 27},    {10, 29},   {11, 30},   {12, 31},   {13, 32},   {14, 33},
      {16, 34},   {17, 35},   {18, 36},   {20, 37},   {21, 38},   {23, 39},   {25, 40},
      {27, 41},   {30, 42},   {32, 43},   {35, 44},   {38, 45},   {41, 46},   {44, 47},
      {48, 48},   {52, 49},   {57, 50},   {62, 51},   {67, 52},   {72, 53},   {79, 54},
      {85, 55},   {93, 56},   {100, 57},  {109, 58},  {118, 59},  {128, 60},  {139, 61},
      {151, 62},  {164, 63},  {178, 64},  {194, 65},  {210, 66},  {228, 67},  {248, 68},
      {269, 69},  {292, 70},  {317, 71},  {344, 72},  {373, 73},  {405, 74},  {440, 75},
      {478, 76},  {500, 76},
  };
  std::string expected = "\n변화기점 상태이상 지속시간 감소율\n";
  for (const auto& row : rows) {
    std::string line = std::to_string(row.change);
    line.resize(10, ' ');
    expected += line + std::to_string(row.level) + "%\n";
  }
  expected += "\n";

  capture cap;
  endure_table(cap.out, texts_utf8::report);
  EXPECT_EQ(cap.text(), expected);
}

}  // namespace

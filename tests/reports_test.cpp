// The reports in the UTF-8 texts; the programs' own tests check the CP949 bytes.
#include <gtest/gtest.h>

#include <string>

#include "capture.hpp"
#include "curve.hpp"
#include "reports/change_table.hpp"
#include "reports/rate_report.hpp"

namespace {

std::string rate_report(int red) {
  capture cap;
  en_return(cap.out, texts_utf8::report, red);
  return cap.text();
}

TEST(en_return, writes_the_run_and_the_next_change_point_of_each_level) {
  for (const level_run& run : curve) {
    SCOPED_TRACE(run.level);
    EXPECT_EQ(rate_report(run.level), report_text(run.level, run.first, run.last));
  }
}

TEST(en_return, writes_an_empty_run_for_level_0) {
  EXPECT_EQ(rate_report(0), report_text(0, 0, 0));
}

TEST(endure_table, lists_every_change_point_with_the_level_at_column_11) {
  // Every change point up to 500, and last the row of 500 itself.
  const auto row = [](int value, int level) {
    std::string line = std::to_string(value);
    line.resize(10, ' ');
    return line + std::to_string(level) + "%\n";
  };
  std::string expected = "\n변화기점 상태이상 지속시간 감소율\n";
  for (const level_run& run : curve) {
    if (run.first <= 500) expected += row(run.first, run.level);
  }
  expected += row(500, run_of(500).level) + "\n";

  capture cap;
  endure_table(cap.out, texts_utf8::report);
  EXPECT_EQ(cap.text(), expected);
}

}  // namespace

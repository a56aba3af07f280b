// The reports in the UTF-8 texts; the programs' own tests check the CP949 bytes.
#include <gtest/gtest.h>

#include <string>

#include "capture.hpp"
#include "dialogue/dialogue.hpp"
#include "expected.hpp"
#include "model/resistance.hpp"
#include "reports/change_table.hpp"
#include "reports/rate_report.hpp"
#include "same_text.hpp"

namespace {

using namespace expected;

std::string rate_report(int red) {
  capture cap;
  en_return(cap.out, texts_utf8::report, red);
  return cap.text();
}

TEST(en_return, writes_the_run_and_the_next_change_point_of_each_level) {
  for (const level_run& run : curve) {
    SCOPED_TRACE(run.level);
    EXPECT_SAME_TEXT(rate_report(run.level), report_text(run.level, run.first, run.last));
  }
}

TEST(en_return, writes_an_empty_run_for_level_0) { EXPECT_SAME_TEXT(rate_report(0), report_text(0, 0, 0)); }

TEST(endure_table, lists_every_change_point_with_the_level_at_column_11) {
  // Every change point up to the highest value, and last the row of that value.
  std::string table = "\n" + std::string(utf8::table_heading) + "\n";
  for (const level_run& run : curve) {
    if (run.first <= expected::highest_value) table += table_row(run.first, run.level);
  }
  table += table_row(expected::highest_value, run_of(expected::highest_value).level) + "\n";

  capture cap;
  endure_table(cap.out, texts_utf8::report);
  EXPECT_SAME_TEXT(cap.text(), table);
}

// The table's segments and its last row are written out in its code and its
// texts, so they are held here to the highest value that the dialogue accepts.
TEST(endure_table, ends_at_the_highest_value_that_the_dialogue_accepts) {
  const int last_level = endure_fn(::highest_value);
  capture cap;
  endure_table(cap.out, texts_utf8::report);
  const std::string last_rows = table_row(reduce_fn(last_level), last_level) + table_row(::highest_value, last_level);
  EXPECT_SAME_TEXT(cap.text().substr(cap.text().size() - last_rows.size() - 1), last_rows + "\n");
}

}  // namespace

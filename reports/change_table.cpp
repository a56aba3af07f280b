#include "reports/change_table.hpp"

#include "model/resistance.hpp"
#include "reports/print.hpp"

void endure_table(writer& out, const report_texts& texts) {
  write_line(out, texts.table_heading);
  // Values 1 to 9 each have a level of their own, so they are listed directly.
  for (int k = 1; k <= 9; ++k) print(out, texts.table_row_one_digit, k, endure_fn(k), '%');
  // From level 29 (value 10) every level is reached: list each level's change point.
  int k = 29;
  for (; k <= 56; ++k) print(out, texts.table_row_two_digits, reduce_fn(k), k, '%');
  for (; k <= 76; ++k) print(out, texts.table_row_three_digits, reduce_fn(k), k, '%');
  print(out, texts.table_last_row, '%');
}

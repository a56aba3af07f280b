#include "reports/rate_report.hpp"

#include "model/resistance.hpp"
#include "reports/print.hpp"

void en_return(writer& out, const report_texts& texts, int red) {
  // The first value past this level's run is where the next level begins, also
  // when no value has exactly red + 1.
  const int next_change = reduce_fn(red + 1);
  const int change = reduce_fn(red);
  print(out, texts.reduction_rate, red, '%');
  print(out, texts.remaining_duration, 100 - red, '%');
  print(out, texts.needed_range, red, '%', change, next_change - 1);
  print(out, texts.suitable_values, change, next_change);
}

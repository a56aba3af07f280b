#include "reports/rate_report.hpp"

#include "model/resistance.hpp"
#include "reports/print.hpp"
#include "reports/texts.hpp"

void en_return(writer& out, int red) {
  // The first value past this level's run is where the next level begins, also
  // when no value has exactly red + 1.
  const int next_change = reduce_fn(red + 1);
  const int change = reduce_fn(red);
  print(out, text::reduction_rate, red, '%');
  print(out, text::remaining_duration, 100 - red, '%');
  print(out, text::needed_range, red, '%', change, next_change - 1);
  print(out, text::suitable_values, change, next_change);
}

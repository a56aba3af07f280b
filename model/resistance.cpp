#include "model/resistance.hpp"

#include <climits>
#include <cmath>

int endure_fn(int a) {
  if (a < 1) return 0;
  // Rounding the double logarithm to float makes it exact at 10 and 100, where
  // a last-place error below 1 or 2 would truncate to the level beneath. The
  // product and sum need at most 28 significant bits, so double holds them exactly.
  const float l = static_cast<float>(std::log10(static_cast<double>(a)));
  return static_cast<int>(28.0 * static_cast<double>(l) + 1.0);
}

int reduce_fn(int a) {
  if (a < 1) return 0;
  for (int ii = 1; ii < INT_MAX; ++ii) {
    if (endure_fn(ii) >= a) return ii;
  }
  return INT_MAX;
}

float plus_eff(int ori, int plus) {
  const float orif = static_cast<float>(ori);
  const float plusf = static_cast<float>(plus);
  const float q = (100.0f - plusf) / (100.0f - orif);
  const float r = 1.0f - q;
  return r * 100.0f;
}

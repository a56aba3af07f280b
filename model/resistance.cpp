#include "model/resistance.hpp"

#include <climits>
#include <cmath>

namespace {

constexpr double log10_e = 0.43429448190325182765;
constexpr double ln_10 = 2.30258509299404568402;

}  // namespace

int endure_fn(int a) {
  if (a < 1) return 0;
  // The decimal logarithm in double precision, as ln(a) * log10(e): the natural
  // logarithm is about twice as fast as log10 and within two units in the last
  // place. Rounding to float then gives the exact float for every value that
  // occurs, since each true logarithm lies far from a midpoint between two floats;
  // at 10 and 100 it gives exactly 1 and 2, where an error below would truncate to
  // the level beneath. 28 * l + 1 needs at most 28 bits, so double holds it exactly.
  const float l = static_cast<float>(std::log(static_cast<double>(a)) * log10_e);
  return static_cast<int>(28.0 * static_cast<double>(l) + 1.0);
}

int reduce_fn(int a) {
  if (a < 1) return 0;
  // Level a begins near 10^((a - 1) / 28). The guess only saves steps: the
  // formula itself decides, so the result is the first value whose level is at
  // least a, as counting up from 1 finds it, however far off the guess may be.
  const double guess = std::ceil(std::exp((a - 1) * (ln_10 / 28.0)));
  int ii = guess < INT_MAX ? static_cast<int>(guess) : INT_MAX;
  while (ii < INT_MAX && endure_fn(ii) < a) ++ii;
  while (ii > 1 && endure_fn(ii - 1) >= a) --ii;
  return ii;
}

float plus_eff(int ori, int plus) {
  const float orif = static_cast<float>(ori);
  const float plusf = static_cast<float>(plus);
  const float q = (100.0f - plusf) / (100.0f - orif);
  const float r = 1.0f - q;
  return r * 100.0f;
}

#include "model/resistance.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "expected_facts.hpp"

namespace {

using expected::curve;
using expected::level_run;

// Hides a value from the optimiser, so that the logarithm runs in the library at
// run time instead of being folded by the compiler.
int at_run_time(int value) {
  volatile int hidden = value;
  return hidden;
}

TEST(endure_fn, gives_every_level_of_the_curve) {
  int value = 1;
  for (const level_run& run : curve) {
    for (; value <= run.last; ++value) {
      SCOPED_TRACE(value);
      ASSERT_EQ(endure_fn(at_run_time(value)), run.level);
    }
  }
}

TEST(endure_fn, gives_0_below_1) {
  for (int value : {0, -1, -500, INT_MIN}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(endure_fn(at_run_time(value)), 0);
  }
}

TEST(endure_fn, stays_defined_up_to_int_max) {
  // 28 * log10(2147483647) + 1 = 262.29...
  EXPECT_EQ(endure_fn(at_run_time(INT_MAX)), 262);
}

TEST(reduce_fn, gives_the_change_point_of_every_level_reached) {
  for (const level_run& run : curve) {
    SCOPED_TRACE(run.level);
    EXPECT_EQ(reduce_fn(at_run_time(run.level)), run.first);
    EXPECT_EQ(reduce_fn(at_run_time(run.level + 1)) - 1, run.last);
  }
}

TEST(reduce_fn, gives_the_first_value_at_or_above_every_level_to_80) {
  // The first run whose level is at least the one asked for, reached or not.
  const level_run* run = curve;
  for (int level = 1; level <= 80; ++level) {
    while (run->level < level) ++run;
    SCOPED_TRACE(level);
    EXPECT_EQ(reduce_fn(at_run_time(level)), run->first);
  }
}

TEST(reduce_fn, gives_the_next_change_point_for_levels_never_reached) {
  const struct {
    int level, expected;
  } cases[] = {{2, 2},  {8, 2},  {10, 3}, {13, 3}, {15, 4}, {16, 4},
               {18, 5}, {19, 5}, {21, 6}, {23, 7}, {25, 8}, {28, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(reduce_fn(at_run_time(c.level)), c.expected);
  }
}

// Past the exact curve, the formula rounds its logarithm to float, so there the
// first value at each level is found as the definition says: by counting up.
TEST(reduce_fn, finds_what_counting_up_from_1_finds_to_level_180) {
  int level = 1;
  for (int value = 1; level <= 180; ++value) {
    for (; level <= endure_fn(value) && level <= 180; ++level) {
      SCOPED_TRACE(level);
      ASSERT_EQ(reduce_fn(at_run_time(level)), value);
    }
  }
}

// Counting on to INT_MAX would take seconds a level: each result is checked to be
// the first value with the level at least, which on a curve that never falls is
// what the count finds.
TEST(reduce_fn, gives_a_first_value_at_each_level_from_181_to_262) {
  for (int level = 181; level <= 262; ++level) {
    SCOPED_TRACE(level);
    const int value = reduce_fn(at_run_time(level));
    EXPECT_GE(endure_fn(value), level);
    EXPECT_LT(endure_fn(value - 1), level);
  }
}

TEST(reduce_fn, gives_int_max_for_levels_no_int_reaches) {
  // endure_fn(INT_MAX - 1) is 262.
  for (int level : {263, 264, 1000, INT_MAX}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(reduce_fn(at_run_time(level)), INT_MAX);
  }
}

TEST(reduce_fn, gives_0_for_levels_of_0_and_below) {
  for (int level : {0, -1, INT_MIN}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(reduce_fn(at_run_time(level)), 0);
  }
}

// Where every step is exact in float: eighths, and the ratios of 32 and 64.
TEST(plus_eff, gives_exact_results_where_each_step_is_exact) {
  const struct {
    int ori, plus;
    float expected;
  } cases[] = {
      {68, 69, 3.125f}, {68, 67, -3.125f},  {76, 1, -312.5f},   {40, 40, 0.0f},
      {36, 38, 3.125f}, {36, 14, -34.375f}, {68, 1, -209.375f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ori << " -> " << c.plus);
    EXPECT_EQ(plus_eff(at_run_time(c.ori), at_run_time(c.plus)), c.expected);
  }
}

TEST(plus_eff, is_close_to_the_exact_ratio_elsewhere) {
  // 100 * (plus - ori) / (100 - ori), as exact fractions.
  const struct {
    int ori, plus;
    double exact;
  } cases[] = {
      {29, 30, 100.0 / 71}, {30, 29, -10.0 / 7},   {1, 76, 2500.0 / 33}, {57, 58, 100.0 / 43},
      {75, 76, 4.0},        {58, 54, -400.0 / 42}, {1, 50, 4900.0 / 99}, {57, 0, -5700.0 / 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ori << " -> " << c.plus);
    EXPECT_NEAR(plus_eff(at_run_time(c.ori), at_run_time(c.plus)), c.exact, 1e-4);
  }
}

}  // namespace

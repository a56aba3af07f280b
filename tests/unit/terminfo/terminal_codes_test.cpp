/*
 * Checks the codes that codes_of_terminal gives for a terminal terminfo describes and for an
 * unknown name, and that a terminal unable to move its cursor gets an empty optional.
 */
#include "console/terminal_codes.hpp"

#include <gtest/gtest.h>

namespace {

// The codes as `infocmp -1` shows them, without the padding ($<2>) that vt100's carry.
TEST(codes_of_terminal, takes_terminfos_codes_without_their_padding) {
  const auto vt100 = codes_of_terminal("vt100");
  // Stops the test here if there is no value, as dereferencing an empty optional below is
  // undefined.
  ASSERT_TRUE(vt100.has_value());
  EXPECT_EQ(vt100->back_to_line_start, "\r");
  EXPECT_EQ(vt100->clear_to_line_end, "\x1b[K");
  EXPECT_EQ(vt100->clear_below, "\x1b[J");
  EXPECT_EQ(vt100->up_one, "\x1b[A");
  EXPECT_EQ(vt100->right_one, "\x1b[C");
  EXPECT_EQ(with_count(vt100->up_many, 3), "\x1b[3A");
  // A count of two digits shows that it is written out in decimal.
  EXPECT_EQ(with_count(vt100->right_many, 12), "\x1b[12C");
}

TEST(codes_of_terminal, takes_ecma_48s_for_a_terminal_terminfo_does_not_know) {
  const auto unknown = codes_of_terminal("no-such-terminal");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->clear_below, "\x1b[J");
  EXPECT_EQ(unknown->clear_all, "\x1b[H\x1b[2J");
  EXPECT_EQ(with_count(unknown->up_many, 10), "\x1b[10A");
  EXPECT_EQ(with_count(unknown->right_many, 2), "\x1b[2C");
}

TEST(codes_of_terminal, has_none_for_a_terminal_that_cannot_move_its_cursor) {
  EXPECT_FALSE(codes_of_terminal("dumb").has_value());
}

}  // namespace

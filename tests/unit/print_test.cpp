/*
 * Compares the text that write_int, write_fixed2 and print produce with literals, each case
 * writing through cap.out of a fresh capture and reading it back with cap.text(). put_text is
 * given a plain buffer instead, so the bytes past its end can be checked too. The last test fills
 * a writer almost to capacity to see how one print call falls across two blocks.
 */
#include "reports/print.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "capture.hpp"

namespace {

std::string int_text(int value) {
  capture cap;
  write_int(cap.out, value);
  return cap.text();
}

std::string fixed2_text(float value) {
  capture cap;
  write_fixed2(cap.out, value);
  return cap.text();
}

TEST(write_int, writes_decimal_digits_and_a_minus_sign) {
  const struct {
    int value;
    // INT_MIN has no positive counterpart in int, so negating it before taking its digits would
    // overflow.
    const char* expected;
  } cases[] = {{0, "0"}, {7, "7"}, {-30, "-30"}, {500, "500"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(int_text(c.value), c.expected);
  }
}

// The nearest to the float's own value: 0.005f lies just below 0.005, 0.995f
// just above 0.995.
TEST(write_fixed2, writes_the_nearest_two_decimals) {
  // -0.0f must keep its minus, which a test for value < 0 would miss, since that is false for
  // negative zero.
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {0.0f, "0.00"},          {4.0f, "4.00"},          {312.5f, "312.50"},         {100.0f / 43, "2.33"},
      {400.0f / 42, "9.52"},   {2500.0f / 33, "75.76"}, {100.0f / 71, "1.41"},      {4900.0f / 99, "49.49"},
      {0.004f, "0.00"},        {0.005f, "0.00"},        {1.005f, "1.00"},           {0.995f, "1.00"},
      {-100.0f / 71, "-1.41"}, {-0.0f, "-0.00"},        {123456.789f, "123456.79"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed2_text(c.value), c.expected);
  }
}

// Eighths are exact in float, so 3.125f is a true tie at 312.5 hundredths: rounding half to even
// would give 3.12, and rounding half up would give -3.12 for the negative.
TEST(write_fixed2, rounds_exact_halves_away_from_zero) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {{3.125f, "3.13"}, {34.375f, "34.38"}, {209.375f, "209.38"},   {0.125f, "0.13"},
               {0.625f, "0.63"}, {-3.125f, "-3.13"}, {-209.375f, "-209.38"}, {2.5f, "2.50"}};
  for (const auto& c : cases) {
    EXPECT_EQ(fixed2_text(c.value), c.expected);
  }
}

TEST(print, replaces_each_conversion_with_the_next_argument) {
  const struct {
    std::string expected;
    void (*call)(writer&);
  } cases[] = {
      {"plain", [](writer& w) { print(w, "plain"); }},
      {"57%\n", [](writer& w) { print(w, "%d%c\n", 57, '%'); }},
      {"100~108.", [](writer& w) { print(w, "%d~%d.", 100, 108); }},
      {"\nx:3.13%\n", [](writer& w) { print(w, "\nx:%.2f%c\n", 3.125f, '%'); }},
      {"%%", [](writer& w) { print(w, "%c%c", '%', '%'); }},
      {"a-2147483648b", [](writer& w) { print(w, "a%db", INT_MIN); }},
      {"-0.00 1.50 7", [](writer& w) { print(w, "%.2f %.2f %d", -0.0f, 1.5f, 7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    capture cap;
    c.call(cap.out);
    EXPECT_EQ(cap.text(), c.expected);
  }
}

TEST(put_text, copies_texts_of_every_length_and_nothing_past_them) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t length = 0; length <= source.size(); ++length) {
    SCOPED_TRACE(length);
    // One byte longer than the source, so even the full length leaves a dot that an overrun would
    // change.
    std::string buffer(source.size() + 1, '.');
    char* end = print_detail::put_text(buffer.data(), std::string_view(source).substr(0, length));
    EXPECT_EQ(end - buffer.data(), static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(buffer, source.substr(0, length) + std::string(source.size() + 1 - length, '.'));
  }
}

TEST(print, writes_whole_texts_across_a_full_buffer) {
  // A text that may not fit behind what waits, with its numbers at their
  // longest, starts the next block whole.
  capture cap;
  // Leaves 7 bytes free, one fewer than the 8 of "100~108.", so the buffer has to drain once.
  const std::string waiting(writer::capacity - 7, 'w');
  cap.out.write(waiting);
  print(cap.out, "%d~%d.", 100, 108);
  EXPECT_EQ(cap.drains, 1);
  EXPECT_EQ(cap.text(), waiting + "100~108.");
}

}  // namespace

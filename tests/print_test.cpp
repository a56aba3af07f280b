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
    const char* expected;
  } cases[] = {{0, "0"}, {7, "7"}, {-30, "-30"}, {500, "500"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(int_text(c.value), c.expected);
  }
}

// The nearest to the float's own value: 0.005f lies just below 0.005, 0.995f
// just above 0.995.
TEST(write_fixed2, writes_the_nearest_two_decimals) {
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

TEST(writer, holds_small_writes_until_flushed) {
  capture cap;
  for (int n = 0; n < 1000; ++n) {
    cap.out.write("abc");
    cap.out.put('\n');
  }
  EXPECT_EQ(cap.drains, 0);
  cap.out.flush();
  EXPECT_EQ(cap.drains, 1);
  EXPECT_EQ(cap.bytes.size(), 4000u);
  cap.out.flush();
  EXPECT_EQ(cap.drains, 1) << "an empty flush drains nothing";
}

TEST(writer, keeps_every_byte_in_order_across_full_buffers) {
  capture cap;
  std::string expected;
  // Writes of many sizes, some larger than the buffer, with single bytes between.
  for (std::size_t size : {1u, 100u, 16383u, 16384u, 16385u, 40000u, 7u, 70000u}) {
    const std::string block(size, static_cast<char>('a' + size % 26));
    cap.out.write(block);
    cap.out.put('|');
    expected += block;
    expected += '|';
  }
  EXPECT_EQ(cap.text(), expected);
  EXPECT_LT(cap.drains, 20);
}

// A writer whose drain notes each block it is given.
struct blocks {
  std::vector<std::string> drained;
  writer out{[this](std::string_view block) { drained.emplace_back(block); }};
};

TEST(writer, drains_a_full_buffer_before_the_next_byte_and_no_block_is_over_full) {
  constexpr std::size_t full = writer::capacity;
  // Writes after a buffer filled exactly, then after a flush; each with the blocks
  // the drain must be given, as sizes, and what stays in the buffer.
  const struct {
    const char* name;
    std::vector<std::size_t> writes;  // 0 stands for put, other sizes for write
    std::vector<std::size_t> drained;
    std::size_t buffered;
  } cases[] = {
      {"full, then a byte", {full, 0}, {full}, 1},
      {"full, then a write of one byte", {full, 1}, {full}, 1},
      {"full less one, then a byte, then a byte", {full - 1, 0, 0}, {full}, 1},
      {"full, then the rest of another buffer", {full, full - 1}, {full}, full - 1},
      {"full, then a whole buffer", {full, full}, {full}, full},
      {"full, then more than the buffer holds", {full, full + 1}, {full, full + 1}, 0},
      {"a byte, then more than the buffer holds", {0, full + 1}, {1, full + 1}, 0},
      {"more than the buffer holds, then a byte", {full + 1, 0}, {full + 1}, 1},
      {"half, then a half that just fits, then a byte", {full / 2, full / 2, 0}, {full}, 1},
      {"half, then one more than fits", {full / 2, full / 2 + 1}, {full / 2}, full / 2 + 1},
  };
  for (const auto& c : cases) {
    for (const bool flushed_first : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (flushed_first ? ", after a flush" : ""));
      blocks b;
      std::string expected;
      if (flushed_first) {
        b.out.write("x");
        b.out.flush();
        b.drained.clear();
        expected = "";
      }
      char next = 'a';
      for (const std::size_t size : c.writes) {
        const std::string bytes(size == 0 ? 1 : size, next++);
        if (size == 0) {
          b.out.put(bytes[0]);
        } else {
          b.out.write(bytes);
        }
        expected += bytes;
      }
      std::vector<std::size_t> sizes;
      for (const std::string& block : b.drained) sizes.push_back(block.size());
      EXPECT_EQ(sizes, c.drained);
      EXPECT_EQ(b.out.buffered(), c.buffered);
      b.out.flush();
      std::string all;
      for (const std::string& block : b.drained) all += block;
      EXPECT_EQ(all, expected);
    }
  }
}

}  // namespace

/*
 * Feeds strings to read_entry through a source that hands them over in chunks, and compares the
 * entries that come back. A helper reads until the end entry and spells the sequence as one
 * string, so a case is just an input and its spelling. Running the same case with several chunk
 * sizes shows that the result does not depend on where a fill ends.
 */
#include "dialogue/entry.hpp"

#include <gtest/gtest.h>

#include <string>

#include "source.hpp"

namespace {

// Reads entries until the end and spells them: a number as itself, "?" for
// not_a_number, entries separated by blanks.
std::string read_all(std::string_view input, std::size_t chunk) {
  source src(input, chunk);
  std::string spelled;
  // The bound turns a reader that never reports the end into a failed comparison instead of a test
  // that hangs.
  for (int n = 0; n < 100; ++n) {
    const entry e = read_entry(src.in);
    if (e.what == entry::kind::end) return spelled;
    if (!spelled.empty()) spelled += ' ';
    spelled += e.what == entry::kind::number ? std::to_string(e.value) : "?";
  }
  return spelled + " (no end)";
}

// A number ends at the first character that is not a digit, so "10-20" gives 10 and -20. Values
// past 1000000000000 on either side are held at that limit: 1000000000001 reads as 1000000000000.
TEST(read_entry, takes_numbers_as_scanf_d_does) {
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"100", "100"},
      {"100\n10\n-30\n0\n0\n", "100 10 -30 0 0"},
      {"100 10", "100 10"},
      {"+5 -0 +0", "5 0 0"},
      {"000000000000000000000042", "42"},
      {"12abc\n7", "12 ? 7"},
      {"12abc", "12 ?"},
      {"0x1F\n3", "0 ? 3"},
      {"10-20", "10 -20"},
      {"2147483647 -2147483648", "2147483647 -2147483648"},
      {"99999999999", "99999999999"},
      {"-99999999999", "-99999999999"},
      {"1000000000000", "1000000000000"},
      {"1000000000001 -123456789012345678901234567890", "1000000000000 -1000000000000"},
  };
  for (const auto& c : cases) {
    // Chunks of 1 to 3 bytes split signs and numbers across fills, while 16384 holds each input
    // whole.
    for (std::size_t chunk : {1u, 2u, 3u, 16384u}) {
      SCOPED_TRACE(testing::Message() << '"' << c.input << "\" in chunks of " << chunk);
      EXPECT_EQ(read_all(c.input, chunk), c.expected);
    }
  }
}

// A bad entry costs its whole line, so the 5 of "abc 5" is never read. An empty line is white
// space and no entry, which is why "x\n\ny\n2" gives two bad entries and not three.
TEST(read_entry, drops_the_rest_of_the_line_where_no_digit_comes) {
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"abc 5\n6", "? 6"},
      {"-\n5", "? 5"},
      {"+", "?"},
      {"- 5\n9", "? 9"},
      {"--5\n9", "? 9"},
      {"\xef\xbc\x91\xef\xbc\x92\n3", "? 3"},  // full-width digits
      {"\xa3\xb1\n3", "? 3"},                  // a full-width digit in CP949
      {std::string_view("\0\xff\n8", 4), "? 8"},
      {"x\r\n4", "? 4"},
      {"x\n\ny\n2", "? ? 2"},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {1u, 16384u}) {
      SCOPED_TRACE(testing::Message() << "case " << c.expected << " in chunks of " << chunk);
      EXPECT_EQ(read_all(c.input, chunk), c.expected);
    }
  }
}

TEST(read_entry, leaves_what_follows_a_number_unread) {
  source src("57 rest");
  ASSERT_EQ(read_entry(src.in).value, 57);
  EXPECT_EQ(src.in.peek(), ' ');
}

// With chunks of 4096 bytes, both the number and the dropped line span hundreds of fills.
TEST(read_entry, reads_a_million_digit_number_and_a_million_letter_line) {
  const std::string digits(1'000'000, '9');
  EXPECT_EQ(read_all(digits + " 3", 4096), "1000000000000 3");
  const std::string letters(1'000'000, 'z');
  EXPECT_EQ(read_all(letters + "\n3", 4096), "? 3");
}

}  // namespace

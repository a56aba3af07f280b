// What a Windows console is written and read in: UTF-16 from and to UTF-8, with
// CR LF line ends, whatever the blocks and reads are cut.
#include "console/windows_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// "상태이상 수치:110" in UTF-8.
const std::string sum_line =
    "\xec\x83\x81\xed\x83\x9c\xec\x9d\xb4\xec\x83\x81 \xec\x88\x98\xec\xb9\x98:110";

// Each call starts a fresh converter, so no case inherits bytes from the one before. An unfinished
// sequence at the end of `bytes` is missing from the result, since the converter holds it for a
// next call.
std::u16string shown(std::string_view bytes) {
  console_output_text text;
  return text.convert(bytes);
}

TEST(console_output_text, decodes_utf8_with_cr_lf_and_replaces_broken_sequences) {
  // Literals such as "\x80" "a" are split because a hex escape takes in every hex digit after it,
  // and `a` is one.
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"", u""},
      {"a\n\n", u"a\r\n\r\n"},
      {sum_line + "\n", u"상태이상 수치:110\r\n"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"\x80" "a", u"\xfffd" "a"},                // a continuation byte alone
      {"\xc0\xaf", u"\xfffd\xfffd"},              // an overlong form
      {"\xed\xa0\x80", u"\xfffd\xfffd\xfffd"},    // a surrogate
      {"\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},  // beyond U+10FFFF
      {"\xe0\xa0" "a", u"\xfffd" "a"},            // broken off: one replacement
      {"\xc2\xc2\x80", u"\xfffd\x80"},            // the second lead begins afresh
      {"\xff\n", u"\xfffd\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(shown(c.bytes), c.expected);
  }
}

TEST(console_output_text, gives_the_same_text_wherever_a_block_is_cut) {
  // The text ends in a complete line, so `whole` lacks nothing held back. E0 A0 is broken off by
  // `!`, and gives one U+FFFD before it.
  const std::string bytes = sum_line + "\n\xf0\x9f\x98\x80\xc2\xc2\x80\xe0\xa0!\n";
  const std::u16string whole = shown(bytes);
  // Both bounds include the size, so empty first, middle and last pieces are tried too.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    for (std::size_t second = cut; second <= bytes.size(); ++second) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << " and " << second);
      // All three pieces go through this one converter in order, as it carries a cut sequence
      // over.
      console_output_text text;
      std::u16string pieces = text.convert(bytes.substr(0, cut));
      pieces += text.convert(bytes.substr(cut, second - cut));
      pieces += text.convert(bytes.substr(second));
      EXPECT_EQ(pieces, whole);
    }
  }
}

// U+AC00 is EA B0 80: the first two bytes give nothing yet, and 80, which alone would give U+FFFD,
// completes it.
TEST(console_output_text, keeps_back_a_character_cut_at_the_end) {
  console_output_text text;
  EXPECT_EQ(text.convert("a\xea\xb0"), u"a");
  EXPECT_EQ(text.convert("\x80"), u"가");
}

std::string typed(std::u16string_view units) {
  console_input_text text;
  return text.convert(units);
}

TEST(console_input_text, gives_utf8_with_line_feeds) {
  // Only a CR right before LF is dropped: "1\r2\r\n" keeps its first.
  const struct {
    std::u16string units;
    std::string expected;
  } cases[] = {
      {u"100\r\n", "100\n"},
      {u"12가\r\n", "12\xea\xb0\x80\n"},
      {u"\x1a\r\n", "\x1a\n"},
      {u"1\r2\r\n", "1\r2\n"},
      {u"\U0001F600\r\n", "\xf0\x9f\x98\x80\n"},
      {u"\xdc00" "a\xd800" "b\r\n", "\xef\xbf\xbd" "a\xef\xbf\xbd" "b\n"},  // lone halves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(typed(c.units), c.expected);
  }
}

TEST(console_input_text, gives_the_same_bytes_wherever_a_read_is_cut) {
  // In "-3\r\r\n" the first CR stays and the second goes with its LF, giving "-3\r\n".
  const std::u16string units = u"12가\r\n\U0001F600\r\n-3\r\r\n\r\n";
  const std::string whole = typed(units);
  for (std::size_t cut = 0; cut <= units.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    console_input_text text;
    // Converted in its own statement, because the operands of `+` may be evaluated in either order
    // and the converter needs the first piece first.
    const std::string first = text.convert(std::u16string_view(units).substr(0, cut));
    EXPECT_EQ(first + text.convert(std::u16string_view(units).substr(cut)), whole);
  }
}

TEST(console_input_text, ends_the_input_at_ctrl_z_only_where_a_line_begins) {
  console_input_text text;
  EXPECT_TRUE(text.ends_input(u"\x1a\r\n"));
  text.convert(u"12");
  EXPECT_FALSE(text.ends_input(u"\x1a\r\n")) << "in the middle of a line";
  // Completes the line that "12" began, so the next read starts a line again.
  text.convert(u"3\r\n");
  EXPECT_TRUE(text.ends_input(u"\x1a\r\n"));
  EXPECT_FALSE(text.ends_input(u"5\x1a\r\n"));
}

TEST(with_cr_lf, writes_each_line_feed_as_cr_lf) {
  // A CR already there is not looked at, so "b\r\n" gets a second one.
  EXPECT_EQ(with_cr_lf(std::string_view("a\n\nb\r\n")), "a\r\n\r\nb\r\r\n");
  EXPECT_EQ(with_cr_lf(std::u16string_view(u"\n")), u"\r\n");
}

}  // namespace

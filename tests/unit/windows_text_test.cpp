// What a Windows console is written and read in: UTF-16 from and to UTF-8, with
// CR LF line ends, whatever the blocks and reads are cut.
#include "console/windows_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// "상태이상 수치:110" in UTF-8.
const std::string sum_line = "\xec\x83\x81\xed\x83\x9c\xec\x9d\xb4\xec\x83\x81 \xec\x88\x98\xec\xb9\x98:110";

std::u16string shown(std::string_view bytes) {
  console_output_text text;
  return text.convert(bytes);
}

// Returns what `bytes` shows as, fed whole, and requires the same of it fed cut
// at any one place and fed a byte at a time.
std::u16string shown_however_cut(std::string_view bytes) {
  const std::u16string whole = shown(bytes);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    console_output_text text;
    std::u16string pieces = text.convert(bytes.substr(0, cut));
    pieces += text.convert(bytes.substr(cut));
    EXPECT_EQ(pieces, whole);
  }
  console_output_text text;
  std::u16string bytewise;
  for (const char byte : bytes) bytewise += text.convert(std::string_view(&byte, 1));
  EXPECT_EQ(bytewise, whole) << "a byte at a time";
  return whole;
}

TEST(console_output_text, decodes_utf8_with_cr_lf_and_replaces_broken_sequences) {
  // clang-format off
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"", u""},
      {"a\n\n", u"a\r\n\r\n"},
      {sum_line + "\n", u"상태이상 수치:110\r\n"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\x80" "a", u"\xfffd" "a"},                // a continuation byte alone
      {"\xe0\xa0" "a", u"\xfffd" "a"},            // broken off: one replacement
      {"\xc2\xc2\x80", u"\xfffd\x80"},            // the second lead begins afresh
      {"\xff\n", u"\xfffd\r\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(shown_however_cut(c.bytes), c.expected);
  }
}

// Unicode's Table 3-7, the well-formed byte sequences: each row's first and last
// sequence, and a byte just outside each of its ranges, which makes the
// sequence ill-formed there. An ill-formed sequence shows its maximal subpart,
// the longest start of a well-formed one, as one U+FFFD, and every byte that
// starts none as one U+FFFD of its own.
TEST(console_output_text, takes_exactly_the_well_formed_sequences_of_unicodes_table_3_7) {
  // clang-format off
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      // U+0000..U+007F: 00..7F
      {std::string(1, '\0'), std::u16string(1, u'\0')}, {"\x7f", u"\x7f"}, {"\x80", u"\xfffd"},
      // U+0080..U+07FF: C2..DF, 80..BF
      {"\xc2\x80", u"\x80"}, {"\xdf\xbf", u"\x7ff"},
      {"\xc1\xbf", u"\xfffd\xfffd"}, {"\xc0\x80", u"\xfffd\xfffd"},
      {"\xc2\x7f", u"\xfffd\x7f"}, {"\xdf\xc0", u"\xfffd\xfffd"},
      // U+0800..U+0FFF: E0, A0..BF, 80..BF
      {"\xe0\xa0\x80", u"\x800"}, {"\xe0\xbf\xbf", u"\xfff"},
      {"\xe0\x9f\xbf", u"\xfffd\xfffd\xfffd"}, {"\xe0\xc0\x80", u"\xfffd\xfffd\xfffd"},
      {"\xe0\xa0\x7f", u"\xfffd\x7f"}, {"\xe0\xbf\xc0", u"\xfffd\xfffd"},
      // U+1000..U+CFFF: E1..EC, 80..BF, 80..BF
      {"\xe1\x80\x80", u"\x1000"}, {"\xec\xbf\xbf", u"\xcfff"},
      {"\xe1\x7f\x80", u"\xfffd\x7f\xfffd"}, {"\xec\xc0\x80", u"\xfffd\xfffd\xfffd"},
      {"\xe1\x80\x7f", u"\xfffd\x7f"}, {"\xec\xbf\xc0", u"\xfffd\xfffd"},
      // U+D000..U+D7FF: ED, 80..9F, 80..BF; no surrogates
      {"\xed\x80\x80", u"\xd000"}, {"\xed\x9f\xbf", u"\xd7ff"},
      {"\xed\x7f\x80", u"\xfffd\x7f\xfffd"}, {"\xed\xa0\x80", u"\xfffd\xfffd\xfffd"},
      {"\xed\x80\x7f", u"\xfffd\x7f"}, {"\xed\x9f\xc0", u"\xfffd\xfffd"},
      // U+E000..U+FFFF: EE..EF, 80..BF, 80..BF
      {"\xee\x80\x80", u"\xe000"}, {"\xef\xbf\xbf", u"\xffff"},
      {"\xee\x7f\x80", u"\xfffd\x7f\xfffd"}, {"\xef\xc0\x80", u"\xfffd\xfffd\xfffd"},
      {"\xee\x80\x7f", u"\xfffd\x7f"}, {"\xef\xbf\xc0", u"\xfffd\xfffd"},
      // U+10000..U+3FFFF: F0, 90..BF, 80..BF, 80..BF
      {"\xf0\x90\x80\x80", u"\U00010000"}, {"\xf0\xbf\xbf\xbf", u"\U0003FFFF"},
      {"\xf0\x8f\xbf\xbf", u"\xfffd\xfffd\xfffd\xfffd"}, {"\xf0\xc0\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},
      {"\xf0\x90\x7f", u"\xfffd\x7f"}, {"\xf0\x90\x80\x7f", u"\xfffd\x7f"},
      {"\xf0\xbf\xbf\xc0", u"\xfffd\xfffd"},
      // U+40000..U+FFFFF: F1..F3, 80..BF, 80..BF, 80..BF
      {"\xf1\x80\x80\x80", u"\U00040000"}, {"\xf3\xbf\xbf\xbf", u"\U000FFFFF"},
      {"\xf1\x7f", u"\xfffd\x7f"}, {"\xf3\xc0", u"\xfffd\xfffd"},
      {"\xf1\x80\x7f", u"\xfffd\x7f"}, {"\xf3\xbf\xbf\xc0", u"\xfffd\xfffd"},
      // U+100000..U+10FFFF: F4, 80..8F, 80..BF, 80..BF; nothing beyond
      {"\xf4\x80\x80\x80", u"\U00100000"}, {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"\xf4\x7f", u"\xfffd\x7f"}, {"\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},
      {"\xf4\x8f\x7f", u"\xfffd\x7f"}, {"\xf4\x8f\xbf\xc0", u"\xfffd\xfffd"},
      // No sequence begins with C0, C1 or F5..FF.
      {"\xf5\x80\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"}, {"\xf7\xbf\xbf\xbf", u"\xfffd\xfffd\xfffd\xfffd"},
      {"\xf8\x88\x80\x80\x80", u"\xfffd\xfffd\xfffd\xfffd\xfffd"}, {"\xfe\xff", u"\xfffd\xfffd"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(shown_however_cut(c.bytes), c.expected);
  }
}

// The example under Table 3-8: maximal subparts of a run of ill-formed sequences.
TEST(console_output_text, replaces_the_maximal_subparts_of_unicodes_example) {
  // clang-format off
  EXPECT_EQ(shown_however_cut("\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64"),
            u"a\xfffd\xfffd\xfffd" "b\xfffd" "c\xfffd\xfffd" "d");
  // clang-format on
}

TEST(console_output_text, gives_the_same_text_wherever_two_cuts_fall) {
  const std::string bytes = sum_line + "\n\xf0\x9f\x98\x80\xc2\xc2\x80\xe0\xa0!\n";
  const std::u16string whole = shown(bytes);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    for (std::size_t second = cut; second <= bytes.size(); ++second) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << " and " << second);
      console_output_text text;
      std::u16string pieces = text.convert(bytes.substr(0, cut));
      pieces += text.convert(bytes.substr(cut, second - cut));
      pieces += text.convert(bytes.substr(second));
      EXPECT_EQ(pieces, whole);
    }
  }
}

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
  // clang-format off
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
      {u"\xdfff" "a\xdbff", "\xef\xbf\xbd" "a"},  // the last of each half alone (the high one waits)
      // The first and the last code point of each length of UTF-8, and one
      // with every bit of a four-byte form's second byte.
      {u"\u007f\u0080\u07ff\u0800\uffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {u"\U00010000\U0010FFFF\U0003F000", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\xf0\xbf\x80\x80"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(typed(c.units), c.expected);
  }
}

TEST(console_input_text, gives_the_same_bytes_wherever_a_read_is_cut) {
  const std::u16string units = u"12가\r\n\U0001F600\r\n-3\r\r\n\r\n";
  const std::string whole = typed(units);
  for (std::size_t cut = 0; cut <= units.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    console_input_text text;
    const std::string first = text.convert(std::u16string_view(units).substr(0, cut));
    EXPECT_EQ(first + text.convert(std::u16string_view(units).substr(cut)), whole);
  }
}

TEST(console_input_text, gives_what_waits_when_the_input_ends) {
  const struct {
    std::u16string units;
    std::string converted, finished;
  } cases[] = {
      {u"12\xd83d", "12", "\xef\xbf\xbd"},  // a high surrogate whose pair never comes
      {u"12\r", "12", "\r"},                // a CR without its LF
      {u"12\r\n", "12\n", ""},
      {u"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.converted);
    console_input_text text;
    EXPECT_EQ(text.convert(c.units), c.converted);
    EXPECT_EQ(text.finish(), c.finished);
    EXPECT_EQ(text.finish(), "") << "nothing waits any more";
  }
}

TEST(console_input_text, ends_the_input_at_ctrl_z_only_where_a_line_begins) {
  // What was read before, and the next read, with whether it ends the input:
  // Ctrl-Z first on a line, whatever follows it on the line.
  // clang-format off
  const struct {
    std::u16string_view before, next;
    bool ends;
  } cases[] = {
      {u"", u"\x1a\r\n", true},
      {u"", u"\x1a", true},
      {u"", u"\x1a" u"100\r\n", true},
      {u"", u"\x1a\x1a\r\n", true},
      {u"12", u"\x1a\r\n", false},  // in the middle of a line
      {u"123\r\n", u"\x1a\r\n", true},
      {u"123\r\n", u"5\x1a\r\n", false},
      {u"123\r\n", u" \x1a\r\n", false},
      {u"123\r", u"\x1a\r\n", false},  // a CR whose LF has not come
      {u"", u"", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before.size() << " units before, " << c.next.size() << " next");
    console_input_text text;
    text.convert(c.before);
    EXPECT_EQ(text.ends_input(c.next), c.ends);
  }
}

TEST(with_cr_lf, writes_each_line_feed_as_cr_lf) {
  EXPECT_EQ(with_cr_lf(std::string_view("a\n\nb\r\n")), "a\r\n\r\nb\r\r\n");
  EXPECT_EQ(with_cr_lf(std::u16string_view(u"\n")), u"\r\n");
}

}  // namespace

// Which set of texts each program writes where.
#include "console/encoding.hpp"

#include <gtest/gtest.h>

namespace {

constexpr auto cp949 = text_encoding::cp949;
constexpr auto utf8 = text_encoding::utf8;

// The result starts after the dot and stops before an "@": "ko_KR.EUC-KR@x" gives "EUC-KR".
// Without a dot it is empty, so the modifier in "de_DE@euro" is not taken for a character set.
TEST(locale_codeset, takes_what_follows_the_dot_up_to_a_modifier) {
  const struct {
    std::string_view name, expected;
  } cases[] = {
      {"ko_KR.UTF-8", "UTF-8"}, {"en_US.utf8", "utf8"}, {"ko_KR.EUC-KR@x", "EUC-KR"},
      {"C", ""},                {"POSIX", ""},          {"", ""},
      {"ko_KR", ""},            {"de_DE@euro", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(locale_codeset(c.name), c.expected);
  }
}

TEST(terminal_encoding, writes_what_the_locale_of_a_terminal_shows) {
  // Each locale name with what either program writes at a terminal in it.
  const struct {
    std::string_view locale;
    text_encoding expected_by_cp949_program, expected_by_utf8_program;
  } cases[] = {
      {"ko_KR.UTF-8", utf8, utf8},
      {"en_US.utf8", utf8, utf8},
      {"C", utf8, utf8},  // no character set: taken as UTF-8
      {"POSIX", utf8, utf8},
      {"", utf8, utf8},
      {"ko_KR.EUC-KR", cp949, cp949},
      {"ko_KR.eucKR", cp949, cp949},
      {"ko_KR.CP949", cp949, cp949},
      {"de_DE.ISO-8859-1", cp949, utf8},  // no texts in it: the program's own
  };
  // Only the ISO-8859-1 row tells the two programs apart. Elsewhere the locale decides, whichever
  // encoding is passed as the program's own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(terminal_encoding(locale_codeset(c.locale), cp949), c.expected_by_cp949_program);
    EXPECT_EQ(terminal_encoding(locale_codeset(c.locale), utf8), c.expected_by_utf8_program);
  }
}

// Passing cp949 as the program's own makes the fallback visible: KOI8-R yields cp949, while the
// two ASCII names must still yield utf8.
TEST(terminal_encoding, reads_the_character_sets_that_nl_langinfo_names) {
  const struct {
    std::string_view codeset;
    text_encoding expected;
  } cases[] = {
      {"UTF-8", utf8}, {"ANSI_X3.4-1968", utf8}, {"US-ASCII", utf8},
      {"EUC-KR", cp949}, {"CP949", cp949}, {"ISO-8859-1", cp949}, {"KOI8-R", cp949},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(terminal_encoding(c.codeset, cp949), c.expected);
  }
}

TEST(choose_encoding, writes_the_programs_own_to_a_pipe_or_a_file_whatever_the_locale) {
  for (const std::string_view codeset : {"UTF-8", "EUC-KR", "", "ISO-8859-1"}) {
    SCOPED_TRACE(codeset);
    // With false for a terminal, even "UTF-8" must not move the CP949 program off its own
    // encoding.
    EXPECT_EQ(choose_encoding(cp949, false, codeset), cp949);
    EXPECT_EQ(choose_encoding(utf8, false, codeset), utf8);
  }
  // The same arguments with true let the codeset win over the program's own encoding, in both
  // directions.
  EXPECT_EQ(choose_encoding(cp949, true, "UTF-8"), utf8);
  EXPECT_EQ(choose_encoding(utf8, true, "EUC-KR"), cp949);
}

TEST(texts_in, gives_the_set_of_each_encoding) {
  // Addresses are compared, so a copy with equal texts would fail.
  EXPECT_EQ(&texts_in(utf8), &texts_utf8::dialogue);
  EXPECT_EQ(&texts_in(cp949), &texts_cp949::dialogue);
  EXPECT_EQ(texts_in(utf8).base_prompt, "상태이상내성 수치:");
  // Escapes spell out the CP949 bytes, so the expected value does not depend on this source file's
  // encoding.
  EXPECT_EQ(texts_in(cp949).base_prompt, "\xbb\xf3\xc5\xc2\xc0\xcc\xbb\xf3\xb3\xbb\xbc\xba \xbc\xf6\xc4\xa1:");
  EXPECT_EQ(&texts_in(cp949).report, &texts_cp949::report);
}

}  // namespace

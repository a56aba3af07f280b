// Which set of texts each program writes where.
#include "console/encoding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expected_facts.hpp"
#include "same_text.hpp"

namespace {

constexpr auto cp949 = text_encoding::cp949;
constexpr auto utf8 = text_encoding::utf8;

TEST(locale_codeset, takes_what_follows_the_dot_up_to_a_modifier) {
  const struct {
    std::string_view name, expected;
  } cases[] = {
      {"ko_KR.UTF-8", "UTF-8"},
      {"en_US.utf8", "utf8"},
      {"ko_KR.EUC-KR@x", "EUC-KR"},
      {"C", ""},
      {"POSIX", ""},
      {"", ""},
      {"ko_KR", ""},
      {"de_DE@euro", ""},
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(terminal_encoding(locale_codeset(c.locale), cp949), c.expected_by_cp949_program);
    EXPECT_EQ(terminal_encoding(locale_codeset(c.locale), utf8), c.expected_by_utf8_program);
  }
}

// Every name of a character set that the program knows, each as a system or a
// locale name spells it, with what the UTF-8 program writes at a terminal that
// shows it; the CP949 program checks the other way round.
TEST(terminal_encoding, knows_every_name_of_the_sets_it_has_texts_for) {
  // clang-format off
  const struct {
    std::string_view codeset;
    text_encoding expected_by_utf8, expected_by_cp949;
  } cases[] = {
      {"UTF-8", utf8, utf8},         {"utf8", utf8, utf8},
      {"", utf8, utf8},              // none named: taken as UTF-8
      {"ANSI_X3.4-1968", utf8, utf8},  // glibc's name of ASCII, the C locale's
      {"US-ASCII", utf8, utf8},      {"ASCII", utf8, utf8},
      {"646", utf8, utf8},           // ISO 646, as Solaris names ASCII
      {"EUC-KR", cp949, cp949},      {"eucKR", cp949, cp949},
      {"CP949", cp949, cp949},       {"UHC", cp949, cp949},  // Unified Hangul Code, CP949's other name
      {"ISO-8859-1", utf8, cp949},   {"KOI8-R", utf8, cp949},  // no texts in it: the program's own
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    EXPECT_EQ(terminal_encoding(c.codeset, utf8), c.expected_by_utf8);
    EXPECT_EQ(terminal_encoding(c.codeset, cp949), c.expected_by_cp949);
  }
}

// Each character set that encodings.def declares shows its own encoding to
// every program: a set declared twice, one spelt otherwise than the lookup
// spells it, or an ASCII one, which terminals show as UTF-8, would leave that
// terminal other texts than the list says.
TEST(terminal_encoding, gives_each_declared_character_set_its_encoding) {
  const struct {
    std::string_view name;
    text_encoding encoding;
    std::string_view character_sets;
  } declared[] = {
#define RESIST_ENCODING(name, codec, program, character_sets, description) {#name, text_encoding::name, character_sets},
#include "encodings.def"
#undef RESIST_ENCODING
  };
  for (const auto& d : declared) {
    std::string_view sets = d.character_sets;
    while (!sets.empty()) {
      const std::string_view set = sets.substr(0, sets.find(' '));
      sets.remove_prefix(std::min(set.size() + 1, sets.size()));
      SCOPED_TRACE(testing::Message() << '"' << set << "\" of " << d.name);
      ASSERT_FALSE(set.empty()) << "a blank too many";
      for (const auto& own : declared) {
        EXPECT_TRUE(terminal_encoding(set, own.encoding) == d.encoding)
            << "not shown as " << d.name << " by the program of " << own.name;
      }
    }
  }
}

// An environment of the locale variables set in `settings`, each name with its
// value, as getenv gives them.
environment_fn environment_of(std::initializer_list<std::pair<const char*, const char*>> settings) {
  std::vector<std::pair<std::string, std::string>> variables(settings.begin(), settings.end());
  return [variables](const char* name) -> const char* {
    for (const auto& [variable, value] : variables) {
      if (variable == name) return value.c_str();
    }
    return nullptr;
  };
}

TEST(ctype_locale, takes_lc_all_then_lc_ctype_then_lang_and_empty_as_unset) {
  const struct {
    const char* what;
    environment_fn environment;
    std::string_view expected;
  } cases[] = {
      {"none set", environment_of({}), ""},
      {"LANG alone", environment_of({{"LANG", "ko_KR.EUC-KR"}}), "ko_KR.EUC-KR"},
      {"LC_CTYPE over LANG", environment_of({{"LANG", "C.UTF-8"}, {"LC_CTYPE", "ko_KR.CP949"}}), "ko_KR.CP949"},
      {"LC_ALL over both", environment_of({{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", "ko_KR.EUC-KR"}}),
       "ko_KR.EUC-KR"},
      {"LC_ALL over LANG", environment_of({{"LC_ALL", "ko_KR.EUC-KR"}, {"LANG", "C.UTF-8"}}), "ko_KR.EUC-KR"},
      {"an empty LC_ALL is unset", environment_of({{"LC_ALL", ""}, {"LANG", "ko_KR.EUC-KR"}}), "ko_KR.EUC-KR"},
      {"an empty LC_CTYPE is unset", environment_of({{"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}), "C.UTF-8"},
      {"all empty", environment_of({{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ctype_locale(c.environment), c.expected);
  }
}

TEST(terminal_codeset, asks_an_installed_locale_and_reads_the_name_of_one_that_is_not) {
  // This machine's locales as a test has them: ko_KR (EUC-KR, its name names
  // none) and C.UTF-8 are installed, nothing else is.
  const installed_codeset_fn installed = [](std::string_view name) -> std::optional<std::string> {
    if (name == "ko_KR") return "EUC-KR";
    if (name == "C.UTF-8") return "UTF-8";
    return std::nullopt;
  };
  const struct {
    const char* what;
    environment_fn environment;
    std::string_view codeset;
    text_encoding expected_by_utf8;
  } cases[] = {
      {"installed, named by LANG", environment_of({{"LANG", "C.UTF-8"}}), "UTF-8", utf8},
      {"installed, its set named nowhere", environment_of({{"LANG", "ko_KR"}}), "EUC-KR", cp949},
      {"not installed: its name", environment_of({{"LANG", "ko_KR.EUC-KR"}}), "EUC-KR", cp949},
      {"not installed, set by LC_ALL over an installed LANG",
       environment_of({{"LC_ALL", "ko_KR.EUC-KR"}, {"LANG", "C.UTF-8"}}), "EUC-KR", cp949},
      {"installed LC_CTYPE over a LANG that is not", environment_of({{"LC_CTYPE", "ko_KR"}, {"LANG", "xx.UTF-8"}}),
       "EUC-KR", cp949},
      {"not installed and naming no set", environment_of({{"LANG", "ko"}}), "", utf8},
      {"none set", environment_of({}), "", utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string codeset = terminal_codeset(c.environment, installed);
    EXPECT_EQ(codeset, c.codeset);
    EXPECT_EQ(terminal_encoding(codeset, utf8), c.expected_by_utf8);
  }
}

TEST(choose_encoding, writes_the_programs_own_to_a_pipe_or_a_file_whatever_the_locale) {
  for (const std::string_view codeset : {"UTF-8", "EUC-KR", "", "ISO-8859-1"}) {
    SCOPED_TRACE(codeset);
    EXPECT_EQ(choose_encoding(cp949, false, codeset), cp949);
    EXPECT_EQ(choose_encoding(utf8, false, codeset), utf8);
  }
  EXPECT_EQ(choose_encoding(cp949, true, "UTF-8"), utf8);
  EXPECT_EQ(choose_encoding(utf8, true, "EUC-KR"), cp949);
}

// The locale a line editor reads a terminal's typing in must hold the set the
// prompts are written in: any locale of UTF-8 reads UTF-8 alike, CP949's texts
// need the terminal's own Korean locale, and a terminal of another set gets no
// editor, which would misread what is typed.
TEST(editing_locales, names_a_locale_of_the_set_the_texts_are_written_in) {
  using locales = std::vector<std::string>;
  const struct {
    std::string_view name, codeset;
    text_encoding written;
    locales expected;
  } cases[] = {
      {"ko_KR.UTF-8", "UTF-8", utf8, {"ko_KR.UTF-8", "C.UTF-8"}},
      {"en_US.utf8", "utf8", utf8, {"en_US.utf8", "C.UTF-8"}},
      {"C", "ANSI_X3.4-1968", utf8, {"C.UTF-8"}},  // the C locale reads bytes, not UTF-8
      {"POSIX", "", utf8, {"C.UTF-8"}},
      {"", "", utf8, {"C.UTF-8"}},  // no locale set
      {"ko_KR.EUC-KR", "EUC-KR", cp949, {"ko_KR.EUC-KR"}},
      {"hanguk", "EUC-KR", cp949, {"hanguk"}},  // a name that names no set
      {"ko_KR.CP949", "CP949", cp949, {"ko_KR.CP949"}},
      {"qq_QQ.UHC", "UHC", cp949, {"qq_QQ.UHC"}},
      {"de_DE.ISO-8859-1", "ISO-8859-1", utf8, {}},  // the program's own texts in a set that is not theirs
      {"de_DE.ISO-8859-1", "ISO-8859-1", cp949, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " in " << c.codeset);
    EXPECT_EQ(editing_locales(c.name, c.codeset, c.written), c.expected);
  }
}

TEST(texts_in, gives_the_set_of_each_encoding) {
  EXPECT_EQ(&texts_in(utf8), &texts_utf8::dialogue);
  EXPECT_EQ(&texts_in(cp949), &texts_cp949::dialogue);
  EXPECT_SAME_TEXT(texts_in(utf8).base_prompt, expected::utf8::base_prompt);
  EXPECT_SAME_TEXT(texts_in(cp949).base_prompt, expected::cp949::base_prompt);
  EXPECT_EQ(&texts_in(cp949).report, &texts_cp949::report);
}

TEST(windows_encoding, follows_the_output_alone) {
  for (const auto own : {text_encoding::cp949, text_encoding::utf8}) {
    for (const bool input_is_console : {false, true}) {
      SCOPED_TRACE(testing::Message() << "input a console: " << input_is_console);
      EXPECT_EQ(windows_encoding(own, input_is_console, true), text_encoding::utf8) << "a console shows UTF-16";
      EXPECT_EQ(windows_encoding(own, input_is_console, false), own) << "a pipe or a file gets the program's own";
    }
  }
}

}  // namespace

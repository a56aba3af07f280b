#include "console/line_editing.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <vector>

// Shows a key's action and an edit's result by their names.
static void PrintTo(key_action action, std::ostream* out) {
  // clang-format off
  static const char* const names[] = {
    "none", "character", "enter", "end_or_delete", "left", "right", "word_left", "word_right", "home", "end",
    "backspace", "delete_forward", "erase_to_start", "erase_to_end", "erase_blank_word_back", "erase_word_back",
    "erase_word_forward", "put_back", "previous", "next", "redraw"};
  // clang-format on
  *out << names[static_cast<int>(action)];
}

static void PrintTo(edit_result result, std::ostream* out) {
  *out << (result == edit_result::editing ? "editing" : result == edit_result::entered ? "entered" : "ended");
}

// Shows a place as the cases write it.
static void PrintTo(const placed& p, std::ostream* out) {
  *out << "{" << p.row << ", " << p.column << ", " << p.width << "}";
}

namespace {

// The keys read in UTF-8, as at a terminal of C.UTF-8.
class in_utf8 : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

struct key_case {
  std::string typed;
  bool more_may_come;
  key_action action;
  std::size_t used;
  std::string text;
};

using next_key_reads = in_utf8;

TEST_F(next_key_reads, the_keys_that_terminals_send) {
  constexpr auto none = key_action::none;
  // clang-format off
  const std::vector<key_case> cases = {
    {"1", true, key_action::character, 1, "1"},
    {"12", true, key_action::character, 1, "1"},
    {"\t", true, key_action::character, 1, "\t"},
    {"\xea\xb0\x80!", true, key_action::character, 3, "\xea\xb0\x80"},  // 가
    {"\xea\xb0", true, none, 0, ""},  // the rest of 가 may come
    {"\xea\xb0", false, none, 1, ""},
    {"\xec" "123", true, none, 1, ""},  // a broken byte goes alone, the 1 stays
    {"\xe2\x82\r", true, none, 1, ""},
    {"\x82\r", true, none, 1, ""},
    {"\r", true, key_action::enter, 1, ""},
    {"\n", true, key_action::enter, 1, ""},
    {"\x04", true, key_action::end_or_delete, 1, ""},
    {"\x7f", true, key_action::backspace, 1, ""},
    {"\x08", true, key_action::backspace, 1, ""},
    {"\x01", true, key_action::home, 1, ""},
    {"\x05", true, key_action::end, 1, ""},
    {"\x15", true, key_action::erase_to_start, 1, ""},
    {"\x17", true, key_action::erase_blank_word_back, 1, ""},
    {"\x0b", true, key_action::erase_to_end, 1, ""},
    {"\x12", true, none, 1, ""},  // Ctrl-R: no search
    {"\x1b", true, none, 0, ""},  // Esc: the rest of a key may come
    {"\x1b", false, none, 1, ""},  // Esc alone
    {"\x1b" "1", true, none, 2, ""},  // Alt-1 is no count
    {"\x1b" "b", true, key_action::word_left, 2, ""},
    {"\x1b" "f", true, key_action::word_right, 2, ""},
    {"\x1b" "d", true, key_action::erase_word_forward, 2, ""},
    {"\x1b\x7f", true, key_action::erase_word_back, 2, ""},
    {"\x1b\x1b[D", true, none, 1, ""},
    {"\x1b\r", true, none, 1, ""},
    {"\x1b[", true, none, 0, ""},
    {"\x1b[", false, none, 2, ""},
    {"\x1b[1", true, none, 0, ""},
    {"\x1b[A", true, key_action::previous, 3, ""},
    {"\x1b[B", true, key_action::next, 3, ""},
    {"\x1b[C", true, key_action::right, 3, ""},
    {"\x1b[D", true, key_action::left, 3, ""},
    {"\x1bOA", true, key_action::previous, 3, ""},
    {"\x1bOD", true, key_action::left, 3, ""},
    {"\x1b[H", true, key_action::home, 3, ""},
    {"\x1b[F", true, key_action::end, 3, ""},
    {"\x1bOH", true, key_action::home, 3, ""},
    {"\x1bOF", true, key_action::end, 3, ""},
    {"\x1b[1~", true, key_action::home, 4, ""},
    {"\x1b[4~", true, key_action::end, 4, ""},
    {"\x1b[7~", true, key_action::home, 4, ""},  // rxvt
    {"\x1b[8~", true, key_action::end, 4, ""},
    {"\x1b[3~", true, key_action::delete_forward, 4, ""},
    {"\x1b[3;5~", true, key_action::delete_forward, 6, ""},
    {"\x1b[2~", true, none, 4, ""},  // Insert
    {"\x1b[5~", true, none, 4, ""},  // PgUp
    {"\x1b[6~", true, none, 4, ""},  // PgDn
    {"\x1b[15~", true, none, 5, ""},  // F5
    {"\x1b[24~", true, none, 5, ""},  // F12
    {"\x1bOP", true, none, 3, ""},  // F1
    {"\x1b[[A", true, none, 4, ""},  // the Linux console's F1
    {"\x1b[[", true, none, 0, ""},
    {"\x1b[1;5D", true, key_action::word_left, 6, ""},  // Ctrl-Left
    {"\x1b[1;5C", true, key_action::word_right, 6, ""},
    {"\x1b[1;3D", true, key_action::word_left, 6, ""},  // Alt-Left
    {"\x1b[1;2D", true, key_action::left, 6, ""},  // Shift-Left
    {"\x1b[1;5A", true, none, 6, ""},  // Ctrl-Up
    {"\x1b[1;2H", true, key_action::home, 6, ""},
    {"\x1bOd", true, key_action::word_left, 3, ""},  // rxvt's Ctrl-Left
    {"\x1bOc", true, key_action::word_right, 3, ""},
    {"\x1b[d", true, key_action::left, 3, ""},  // rxvt's Shift-Left
    {"\x1b[7^", true, key_action::home, 4, ""},  // rxvt's Ctrl-Home
    {"\x1b[2$", true, none, 4, ""},  // rxvt's Shift-Insert
    {"\x1b[200~", true, none, 6, ""},  // the marks of a paste
    {"\x1b[201~", true, none, 6, ""},
    {"\x1bOp", true, key_action::character, 3, "0"},  // the keypad's
    {"\x1bOk", true, key_action::character, 3, "+"},
    {"\x1bOM", true, key_action::enter, 3, ""},
    {"\x1b[1\r", true, none, 3, ""},  // a sequence cut short leaves the Enter
  };
  // clang-format on
  for (const key_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed) + (c.more_may_come ? " (more may come)" : ""));
    const key read = next_key(c.typed, c.more_may_come);
    EXPECT_EQ(read.action, c.action);
    EXPECT_EQ(read.used, c.used);
    EXPECT_EQ(read.text, c.text);
  }
}

// Returns the keys of `typed`, taken as next_key takes them with nothing more to come.
std::vector<key> keys_of(std::string typed) {
  std::vector<key> keys;
  while (!typed.empty()) {
    keys.push_back(next_key(typed, false));
    typed.erase(0, keys.back().used);
  }
  return keys;
}

struct edit_case {
  std::string typed;
  std::string line;
  std::size_t cursor;  // in characters
  edit_result result;
};

using apply_key_edits = in_utf8;

TEST_F(apply_key_edits, the_line_as_the_keys_say) {
  const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F", del = "\x1b[3~";
  // clang-format off
  const std::vector<edit_case> cases = {
    {"10" + left + "0", "100", 2, edit_result::editing},
    {"50" + home + "1", "150", 1, edit_result::editing},
    {"5\x01" "1\x05" "0", "150", 3, edit_result::editing},
    {"123" + left + left + del, "13", 1, edit_result::editing},
    {"129\x7f" "0", "120", 3, edit_result::editing},
    {"3456" + left + left + "\x15" "1", "156", 1, edit_result::editing},
    {"3456" + left + left + "\x0b" "1", "341", 3, edit_result::editing},
    {"-77 4\x17" "5", "-77 5", 5, edit_result::editing},
    {"-77 4\x17\x19\x19", "-77 44", 6, edit_result::editing},
    {"12" + left + "\x04", "1", 1, edit_result::editing},
    {"12\x04", "12", 2, edit_result::editing},
    {"\x04", "", 0, edit_result::ended},
    {right + left + home + end + "\x7f" + del + "0", "0", 1, edit_result::editing},
    {"1 22 333\x1b" "b\x1b" "b9", "1 922 333", 3, edit_result::editing},
    {"1 22 333" + home + "\x1b[1;5C" "9", "19 22 333", 2, edit_result::editing},
    {"1 22 333" + home + "\x1b" "d", " 22 333", 0, edit_result::editing},
    {"1 22 333\x1b\x7f", "1 22 ", 5, edit_result::editing},
    {"1\t2", "1\t2", 3, edit_result::editing},
    {"\xea\xb0\x80\xeb\x82\x98" + home + "1", "1\xea\xb0\x80\xeb\x82\x98", 1, edit_result::editing},
    {"\xec" "123", "123", 3, edit_result::editing},
    {"55\x1b" "100", "5500", 4, edit_result::editing},  // Alt-1 does nothing, and counts nothing
    {"1\x1b[2~\x1b[5~\x1b[6~\x1b[15~\x1bOP\x1b[[A\x1b[1;5A\x1b[200~2", "12", 2, edit_result::editing},
    {"12\r", "12", 2, edit_result::entered},
  };
  // clang-format on
  const std::vector<std::string> entered;
  for (const edit_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    line_edit edit = new_line_edit(entered);
    edit_result result = edit_result::editing;
    for (const key& pressed : keys_of(c.typed)) {
      if (result == edit_result::editing) result = apply_key(edit, pressed, entered);
    }
    EXPECT_EQ(bytes_of(edit.line), c.line);
    EXPECT_EQ(edit.cursor, c.cursor);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(apply_key_edits, the_arrows_recall_the_lines_entered_and_the_line_being_typed) {
  const std::string up = "\x1b[A", down = "\x1b[B";
  const std::vector<std::string> entered = {"100", "-30", "10"};
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> cases = {
    {up, "10"},
    {up + up, "-30"},
    {up + up + up + up + up, "100"},
    {up + up + up + up + down, "-30"},
    {"7" + up + up + down + down, "7"},
    {"7" + down, "7"},
    {up + "\x7f" "5" + up + down, "15"},  // a recalled line keeps its edits while others are shown
    {"\x10\x10\x0e", "10"},  // Ctrl-P, Ctrl-N
  };
  // clang-format on
  for (const auto& [typed, line] : cases) {
    SCOPED_TRACE(testing::PrintToString(typed));
    line_edit edit = new_line_edit(entered);
    for (const key& pressed : keys_of(typed)) apply_key(edit, pressed, entered);
    EXPECT_EQ(bytes_of(edit.line), line);
    EXPECT_EQ(edit.cursor, glyphs_of(line).size());
  }
}

TEST(remember, keeps_the_lines_to_recall) {
  // clang-format off
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
    {{"1", "2", "3"}, {"1", "2", "3"}},
    {{"1", "", "2"}, {"1", "2"}},  // not an empty line
    {{"1", "1", "2"}, {"1", "2"}},  // a repeat once
    {{"1", "2", "1"}, {"1", "2", "1"}},  // a line again, not in a row
    {{"1", "2", "3", "4", "5"}, {"3", "4", "5"}},  // the last three
  };
  // clang-format on
  for (const auto& [lines, kept] : cases) {
    SCOPED_TRACE(testing::PrintToString(lines));
    std::vector<std::string> entered;
    for (const std::string& line : lines) remember(entered, line, 3);
    EXPECT_EQ(entered, kept);
  }
}

struct layout_case {
  std::string text;
  int columns;
  std::vector<placed> places;
};

using lay_out_places = in_utf8;

TEST_F(lay_out_places, each_character_where_the_terminal_wraps_it) {
  // clang-format off
  const std::vector<layout_case> cases = {
    {"12", 80, {{0, 0, 1}, {0, 1, 1}, {0, 2, 0}}},
    {"123", 3, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 0}}},  // the cursor after a full row is on the next
    {"1234", 3, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, 0}}},
    {"1\xea\xb0\x80", 2, {{0, 0, 1}, {1, 0, 2}, {2, 0, 0}}},  // a wide one that does not fit goes down
    {"\xea\xb0\x80\xeb\x82\x98", 4, {{0, 0, 2}, {0, 2, 2}, {1, 0, 0}}},
    {"1\t2", 80, {{0, 0, 1}, {0, 1, 7}, {0, 8, 1}, {0, 9, 0}}},
    {"12345678\t", 80, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {0, 6, 1}, {0, 7, 1},
                        {0, 8, 8}, {0, 16, 0}}},
    {"12\t", 4, {{0, 0, 1}, {0, 1, 1}, {0, 2, 2}, {1, 0, 0}}},  // a Tab stops at the margin
    {"\xea\xb0\x80", 1, {{0, 0, 1}, {1, 0, 0}}},  // a screen narrower than a character
  };
  // clang-format on
  for (const layout_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " in " + std::to_string(c.columns) + " columns");
    EXPECT_EQ(lay_out(glyphs_of(c.text), c.columns), c.places);
  }
}

}  // namespace

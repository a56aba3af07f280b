// What a line editor at a terminal makes of the bytes typed, apart from the
// terminal itself: the keys they are, the line as the keys edit it, the lines
// entered for recall, and where each character of the prompt and the line
// stands on a screen of a given width. Characters are read by the locale of
// the character type, which the editor sets to one of the terminal's set.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What a key does to the line being edited.
enum class key_action {
  none,  // nothing: an unbound key, a function key, a lone Esc
  character,
  enter,
  end_or_delete,  // Ctrl-D: the end of the input on an empty line, else Delete
  left,
  right,
  word_left,
  word_right,
  home,
  end,
  backspace,
  delete_forward,
  erase_to_start,         // Ctrl-U
  erase_to_end,           // Ctrl-K
  erase_blank_word_back,  // Ctrl-W: back to the start of the word, words between blanks
  erase_word_back,        // Alt-Backspace
  erase_word_forward,     // Alt-d
  put_back,               // Ctrl-Y: what the last erase took
  previous,
  next,
  redraw,
};

// One key as the terminal sent it.
struct key {
  key_action action = key_action::none;
  // For `character`: its bytes and the character they make.
  std::string text;
  wchar_t wide = 0;
  // How many bytes of the input the key takes; 0 where the input so far only
  // begins a key and more may come.
  std::size_t used = 0;
};

// Returns the key that `typed` (not empty) begins with, as xterm, rxvt,
// vt100/vt220, the Linux console, screen and tmux send their keys: escape
// sequences whole (an unknown one does nothing), a byte that begins no
// character dropped alone. Where `typed` ends inside a key and
// `more_may_come`, returns one that uses nothing; else what is there is taken
// as it stands (Esc alone does nothing).
key next_key(std::string_view typed, bool more_may_come);

// One character of the prompt or the line, with the columns it takes (a Tab's
// depend on where it stands, and are worked out as it is placed).
struct glyph {
  std::string bytes;
  wchar_t wide = 0;
  int width = 0;
};

// Returns the characters of `text`; a byte that begins none stands for itself,
// one column wide.
std::vector<glyph> glyphs_of(std::string_view text);

// Returns the bytes of `glyphs`.
std::string bytes_of(const std::vector<glyph>& glyphs);

// A line being edited, and which of the lines entered it is (or began as).
struct line_edit {
  std::vector<glyph> line;
  std::size_t cursor = 0;
  // What the last erase took, for Ctrl-Y.
  std::vector<glyph> taken;
  // Which line is shown: an index into the lines entered, or their count for
  // the line being typed; the lines as edited before another was recalled.
  std::size_t shown = 0;
  std::map<std::size_t, std::vector<glyph>> drafts;
};

// Returns a line to edit after the lines `entered`.
line_edit new_line_edit(const std::vector<std::string>& entered);

// What a key did.
enum class edit_result { editing, entered, ended };

// Applies `pressed` to `edit`, recalling from `entered`; returns whether the
// line goes on, was entered, or the input ended.
edit_result apply_key(line_edit& edit, const key& pressed, const std::vector<std::string>& entered);

// Keeps `line` in `entered` to be recalled: not an empty one, a repeat of the
// line before once, the last `limit` lines.
void remember(std::vector<std::string>& entered, std::string_view line, std::size_t limit);

// Where a character stands on the screen, counted from the row the prompt
// starts on, and the columns it takes there.
struct placed {
  std::size_t row = 0;
  int column = 0;
  int width = 0;

  bool operator==(const placed&) const = default;
};

// Returns where each of `glyphs` stands on a screen `columns` wide, written from
// column 0 and wrapped at the right margin as terminals wrap (a wide character
// that does not fit goes to the next row; a Tab reaches the next stop of eight),
// then where the cursor stands after the last.
std::vector<placed> lay_out(const std::vector<glyph>& glyphs, int columns);

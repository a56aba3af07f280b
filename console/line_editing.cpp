#include "console/line_editing.hpp"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr char escape = '\x1b';

key taking(key_action action, std::size_t used) {
  key taken;
  taken.action = action;
  taken.used = used;
  return taken;
}

key waiting() { return {}; }

// The keys of one control byte.
key_action control_action(unsigned char byte) {
  switch (byte) {
    case 0x01:
      return key_action::home;  // Ctrl-A
    case 0x02:
      return key_action::left;  // Ctrl-B
    case 0x04:
      return key_action::end_or_delete;  // Ctrl-D
    case 0x05:
      return key_action::end;  // Ctrl-E
    case 0x06:
      return key_action::right;  // Ctrl-F
    case 0x08:
      return key_action::backspace;  // Ctrl-H
    case 0x0a:
      return key_action::enter;
    case 0x0b:
      return key_action::erase_to_end;  // Ctrl-K
    case 0x0c:
      return key_action::redraw;  // Ctrl-L
    case 0x0d:
      return key_action::enter;
    case 0x0e:
      return key_action::next;  // Ctrl-N
    case 0x10:
      return key_action::previous;  // Ctrl-P
    case 0x15:
      return key_action::erase_to_start;  // Ctrl-U
    case 0x17:
      return key_action::erase_blank_word_back;  // Ctrl-W
    case 0x19:
      return key_action::put_back;  // Ctrl-Y
    case 0x7f:
      return key_action::backspace;
    default:
      return key_action::none;
  }
}

// The modifiers of an xterm key, "1;5" for Ctrl: whether Alt, Ctrl or Meta is held.
bool word_modifier(int modifiers) { return modifiers > 1 && ((modifiers - 1) & 0b1110) != 0; }

// An arrow, Home or End by its final letter, with the modifiers held.
key_action cursor_key(char final, int modifiers) {
  const bool word = word_modifier(modifiers);
  switch (final) {
    case 'A':
      return modifiers > 1 ? key_action::none : key_action::previous;
    case 'B':
      return modifiers > 1 ? key_action::none : key_action::next;
    case 'C':
      return word ? key_action::word_right : key_action::right;
    case 'D':
      return word ? key_action::word_left : key_action::left;
    case 'H':
      return key_action::home;
    case 'F':
      return key_action::end;
    default:
      return key_action::none;
  }
}

// The numbers of a sequence's parameters, "1;5" as {1, 5}; none given is 1.
std::vector<int> numbers_of(std::string_view parameters) {
  std::vector<int> numbers{0};
  bool given = false;
  for (const char c : parameters) {
    if (c == ';') {
      if (!given) numbers.back() = 1;
      numbers.push_back(0);
      given = false;
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
      given = true;
    }
  }
  if (!given) numbers.back() = 1;
  return numbers;
}

// ESC [ parameters final: xterm's and the vt220's keys, rxvt's with its own
// finals for the modifiers ($ Shift, ^ Ctrl, @ both), and the Linux console's
// ESC [ [ letter for F1 to F5.
key control_sequence(std::string_view typed, bool more_may_come) {
  std::size_t at = 2;
  if (at < typed.size() && typed[at] == '[') {
    ++at;
    if (at == typed.size()) return more_may_come ? waiting() : taking(key_action::none, at);
    const auto letter = static_cast<unsigned char>(typed[at]);
    return taking(key_action::none, letter >= 0x40 && letter <= 0x7e ? at + 1 : at);
  }
  while (at < typed.size() && typed[at] >= 0x30 && typed[at] <= 0x3f) ++at;
  if (at == typed.size()) return more_may_come ? waiting() : taking(key_action::none, at);
  const auto final = static_cast<unsigned char>(typed[at]);
  // A control byte or one of a character ends a sequence that is not one:
  // it is dropped, and the byte is a key of its own.
  if (final < 0x20 || final > 0x7e) return taking(key_action::none, at);
  const std::vector<int> numbers = numbers_of(typed.substr(2, at - 2));
  const int modifiers = numbers.size() > 1 ? numbers[1] : 1;
  key_action action = key_action::none;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    switch (numbers[0]) {
      case 1:
      case 7:
        action = key_action::home;
        break;
      case 4:
      case 8:
        action = key_action::end;
        break;
      case 3:
        action = key_action::delete_forward;
        break;
      default:
        break;  // Insert, PgUp, PgDn, the function keys, pasting's marks
    }
  } else if (final == 'c' || final == 'd') {  // rxvt's Shift-Right, Shift-Left
    action = final == 'c' ? key_action::right : key_action::left;
  } else {
    action = cursor_key(static_cast<char>(final), modifiers);
  }
  return taking(action, at + 1);
}

// ESC O final: the keys of a terminal in its application mode, rxvt's
// Ctrl-arrows (ESC O c, ESC O d), and the keypad's.
key application_key(std::string_view typed, bool more_may_come) {
  std::size_t at = 2;
  while (at < typed.size() && typed[at] >= 0x30 && typed[at] <= 0x3f) ++at;
  if (at == typed.size()) return more_may_come ? waiting() : taking(key_action::none, at);
  const char final = typed[at];
  if (final == 'c' || final == 'd')
    return taking(final == 'c' ? key_action::word_right : key_action::word_left, at + 1);
  if (final == 'M') return taking(key_action::enter, at + 1);
  // The keypad's * + , - . / and digits, as the keys they are.
  constexpr std::string_view keypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') {
    key typed_on_keypad = taking(key_action::character, at + 1);
    typed_on_keypad.text.assign(1, keypad[static_cast<std::size_t>(final - 'j')]);
    typed_on_keypad.wide = static_cast<wchar_t>(typed_on_keypad.text[0]);
    return typed_on_keypad;
  }
  const std::vector<int> numbers = numbers_of(typed.substr(2, at - 2));
  const auto final_byte = static_cast<unsigned char>(final);
  if (final_byte < 0x20 || final_byte > 0x7e) return taking(key_action::none, at);
  return taking(cursor_key(final, numbers.back()), at + 1);
}

key escape_key(std::string_view typed, bool more_may_come) {
  if (typed.size() == 1) return more_may_come ? waiting() : taking(key_action::none, 1);
  const auto second = static_cast<unsigned char>(typed[1]);
  if (second == '[') return control_sequence(typed, more_may_come);
  if (second == 'O') return application_key(typed, more_may_come);
  if (second == 0x7f || second == 0x08) return taking(key_action::erase_word_back, 2);
  // Esc alone, then a key of its own (another Esc, Enter, a character).
  if (second < 0x20 || second > 0x7e) return taking(key_action::none, 1);
  // Alt and a key.
  switch (second) {
    case 'b':
      return taking(key_action::word_left, 2);
    case 'f':
      return taking(key_action::word_right, 2);
    case 'd':
      return taking(key_action::erase_word_forward, 2);
    default:
      return taking(key_action::none, 2);
  }
}

key character_key(std::string_view typed, bool more_may_come) {
  std::mbstate_t state{};
  for (std::size_t at = 0; at < typed.size(); ++at) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, &typed[at], 1, &state);
    if (used == static_cast<std::size_t>(-1)) return taking(key_action::none, 1);
    if (used == static_cast<std::size_t>(-2)) continue;
    key character = taking(key_action::character, at + 1);
    character.text = typed.substr(0, at + 1);
    character.wide = wide;
    return character;
  }
  return more_may_come ? waiting() : taking(key_action::none, 1);
}

glyph glyph_of(const key& character) {
  const int width = character.wide == L'\t' ? 0 : wcwidth(character.wide);
  return {character.text, character.wide, width};
}

bool blank(const glyph& g) { return g.wide == L' ' || g.wide == L'\t'; }

bool in_word(const glyph& g) { return std::iswalnum(static_cast<std::wint_t>(g.wide)) != 0; }

// Where a move back over what `skipped` holds and then what `taken` holds ends.
template <typename Skip, typename Take>
std::size_t back_over(const std::vector<glyph>& line, std::size_t from, Skip skipped, Take taken) {
  while (from > 0 && skipped(line[from - 1])) --from;
  while (from > 0 && taken(line[from - 1])) --from;
  return from;
}

template <typename Skip, typename Take>
std::size_t forward_over(const std::vector<glyph>& line, std::size_t from, Skip skipped, Take taken) {
  while (from < line.size() && skipped(line[from])) ++from;
  while (from < line.size() && taken(line[from])) ++from;
  return from;
}

const auto outside_word = [](const glyph& g) { return !in_word(g); };
const auto not_blank = [](const glyph& g) { return !blank(g); };

// Erases the characters from `first` to `last` and keeps them for Ctrl-Y.
void erase(line_edit& edit, std::size_t first, std::size_t last) {
  if (first == last) return;
  const auto begin = edit.line.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = edit.line.begin() + static_cast<std::ptrdiff_t>(last);
  edit.taken.assign(begin, end);
  edit.line.erase(begin, end);
  edit.cursor = first;
}

void show(line_edit& edit, std::size_t which, const std::vector<std::string>& entered) {
  edit.drafts[edit.shown] = edit.line;
  edit.shown = which;
  const auto draft = edit.drafts.find(which);
  edit.line = draft != edit.drafts.end() ? draft->second
              : which < entered.size()   ? glyphs_of(entered[which])
                                         : std::vector<glyph>{};
  edit.cursor = edit.line.size();
}

}  // namespace

key next_key(std::string_view typed, bool more_may_come) {
  const auto first = static_cast<unsigned char>(typed[0]);
  if (first == escape) return escape_key(typed, more_may_come);
  if (first == '\t') return character_key(typed, more_may_come);
  if (first < 0x20 || first == 0x7f) return taking(control_action(first), 1);
  return character_key(typed, more_may_come);
}

std::vector<glyph> glyphs_of(std::string_view text) {
  std::vector<glyph> glyphs;
  while (!text.empty()) {
    const key next = character_key(text, false);
    if (next.action == key_action::character) {
      glyph g = glyph_of(next);
      g.width = std::max(g.width, 0);
      glyphs.push_back(g);
    } else {
      glyphs.push_back({std::string(text.substr(0, next.used)), 0, 1});
    }
    text.remove_prefix(next.used);
  }
  return glyphs;
}

std::string bytes_of(const std::vector<glyph>& glyphs) {
  std::string bytes;
  for (const glyph& g : glyphs) bytes += g.bytes;
  return bytes;
}

line_edit new_line_edit(const std::vector<std::string>& entered) {
  line_edit edit;
  edit.shown = entered.size();
  return edit;
}

edit_result apply_key(line_edit& edit, const key& pressed, const std::vector<std::string>& entered) {
  std::vector<glyph>& line = edit.line;
  std::size_t& cursor = edit.cursor;
  switch (pressed.action) {
    case key_action::character: {
      const glyph typed = glyph_of(pressed);
      // A character the terminal cannot show (a control of its own) is not one
      // that can be seen, and so not one to read.
      if (typed.width >= 0) line.insert(line.begin() + static_cast<std::ptrdiff_t>(cursor++), typed);
      break;
    }
    case key_action::enter:
      return edit_result::entered;
    case key_action::end_or_delete:
      if (line.empty()) return edit_result::ended;
      if (cursor < line.size()) line.erase(line.begin() + static_cast<std::ptrdiff_t>(cursor));
      break;
    case key_action::left:
      cursor -= cursor > 0 ? 1 : 0;
      break;
    case key_action::right:
      cursor += cursor < line.size() ? 1 : 0;
      break;
    case key_action::word_left:
      cursor = back_over(line, cursor, outside_word, in_word);
      break;
    case key_action::word_right:
      cursor = forward_over(line, cursor, outside_word, in_word);
      break;
    case key_action::home:
      cursor = 0;
      break;
    case key_action::end:
      cursor = line.size();
      break;
    case key_action::backspace:
      if (cursor > 0) line.erase(line.begin() + static_cast<std::ptrdiff_t>(--cursor));
      break;
    case key_action::delete_forward:
      if (cursor < line.size()) line.erase(line.begin() + static_cast<std::ptrdiff_t>(cursor));
      break;
    case key_action::erase_to_start:
      erase(edit, 0, cursor);
      break;
    case key_action::erase_to_end:
      erase(edit, cursor, line.size());
      break;
    case key_action::erase_blank_word_back:
      erase(edit, back_over(line, cursor, blank, not_blank), cursor);
      break;
    case key_action::erase_word_back:
      erase(edit, back_over(line, cursor, outside_word, in_word), cursor);
      break;
    case key_action::erase_word_forward:
      erase(edit, cursor, forward_over(line, cursor, outside_word, in_word));
      break;
    case key_action::put_back:
      line.insert(line.begin() + static_cast<std::ptrdiff_t>(cursor), edit.taken.begin(), edit.taken.end());
      cursor += edit.taken.size();
      break;
    case key_action::previous:
      if (edit.shown > 0) show(edit, edit.shown - 1, entered);
      break;
    case key_action::next:
      if (edit.shown < entered.size()) show(edit, edit.shown + 1, entered);
      break;
    case key_action::redraw:
    case key_action::none:
      break;
  }
  return edit_result::editing;
}

void remember(std::vector<std::string>& entered, std::string_view line, std::size_t limit) {
  if (line.empty() || (!entered.empty() && entered.back() == line)) return;
  entered.emplace_back(line);
  if (entered.size() > limit)
    entered.erase(entered.begin(), entered.begin() + static_cast<std::ptrdiff_t>(entered.size() - limit));
}

std::vector<placed> lay_out(const std::vector<glyph>& glyphs, int columns) {
  columns = std::max(columns, 1);
  std::vector<placed> places;
  places.reserve(glyphs.size() + 1);
  std::size_t row = 0;
  int column = 0;
  for (const glyph& g : glyphs) {
    int width = std::min(g.width, columns);
    if (column >= columns || (g.wide != L'\t' && column + width > columns)) {
      ++row;
      column = 0;
    }
    if (g.wide == L'\t') width = std::min((column / 8 + 1) * 8, columns) - column;
    places.push_back({row, column, width});
    column += width;
  }
  if (column >= columns) {
    ++row;
    column = 0;
  }
  places.push_back({row, column, 0});
  return places;
}

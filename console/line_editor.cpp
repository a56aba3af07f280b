// Line editing on the terminal itself, as small line editors do it: the
// terminal's own line discipline is set aside while a line is read (no echo, no
// lines of its own; its signal keys stay), the keys are read as they come, and
// the prompt and the line are drawn again after each batch of keys with
// terminfo's codes.
#include "console/line_editor.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/failure.hpp"
#include "console/line_editing.hpp"
#include "console/terminal_codes.hpp"
#include "console/waiting.hpp"

namespace {

terminal_codes codes;
std::vector<std::string> entered;
// Bytes typed but not yet taken as keys: a paste's next lines wait here.
std::string typed;
std::size_t typed_used = 0;
bool input_ended = false;

// How long the rest of a key's sequence may take after its Esc before the Esc
// is taken as a key alone.
constexpr int rest_of_key_ms = 100;

// The signals that reach the editor while it reads: each one caught is noted
// here, and a byte down `wake_up` ends the wait for a key.
constexpr std::array stopping_signals{SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::array ending_signals{SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2};
volatile std::sig_atomic_t caught[NSIG] = {};
std::array<int, 2> wake_up{-1, -1};

void note_signal(int number) {
  const int saved = errno;
  caught[number] = 1;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_up[1], &byte, 1);
  errno = saved;
}

bool take_caught(int number) {
  if (caught[number] == 0) return false;
  caught[number] = 0;
  return true;
}

// The terminal's modes as they were before a line was read, and the signals'
// actions before the editor took them.
struct terminal_state {
  termios modes{};
  std::array<struct sigaction, NSIG> actions{};
  std::array<bool, NSIG> taken{};
};

terminal_state before;

void take_signal(int number) {
  const auto at = static_cast<std::size_t>(number);
  sigaction(number, nullptr, &before.actions[at]);
  // What the shell left ignored (nohup's hangup, a background job's Ctrl-C)
  // stays ignored.
  if (before.actions[at].sa_handler == SIG_IGN) return;
  struct sigaction noting = {};
  noting.sa_handler = note_signal;
  sigfillset(&noting.sa_mask);
  sigaction(number, &noting, nullptr);
  before.taken[at] = true;
}

void give_signal_back(int number) {
  const auto at = static_cast<std::size_t>(number);
  if (before.taken[at]) sigaction(number, &before.actions[at], nullptr);
  before.taken[at] = false;
  caught[number] = 0;
}

template <typename Each>
void each_signal(Each each) {
  each(SIGWINCH);
  each(SIGCONT);
  for (const int number : stopping_signals) each(number);
  for (const int number : ending_signals) each(number);
}

// Sets the terminal to hand over each key as it comes, unechoed; its signal
// keys (Ctrl-C, Ctrl-Z, Ctrl-\) still send their signals. The modes it had
// are kept to be put back, unless `keep_modes_kept` (going on after another
// program's stop, the terminal may still be in the editor's own modes).
void set_keys_mode(bool keep_modes_kept = false) {
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0) fail(cannot_read, std::strerror(errno));
  if (!keep_modes_kept) before.modes = now;
  termios keys = before.modes;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
}

void restore_modes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &before.modes); }

// The screen's size, from the terminal, else the usual 80 by 24.
struct screen_size {
  int columns = 80;
  int rows = 24;
};

screen_size measure() {
  winsize size = {};
  screen_size measured;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) measured.columns = size.ws_col;
    if (size.ws_row > 0) measured.rows = size.ws_row;
  }
  return measured;
}

std::string up(std::size_t rows) {
  if (rows == 0) return {};
  if (codes.up_many.empty()) {
    std::string moves;
    for (std::size_t i = 0; i < rows; ++i) moves += codes.up_one;
    return moves;
  }
  return rows == 1 && !codes.up_one.empty() ? codes.up_one : with_count(codes.up_many, static_cast<int>(rows));
}

std::string right(int columns) {
  if (columns <= 0) return {};
  if (codes.right_many.empty()) {
    std::string moves;
    for (int i = 0; i < columns; ++i) moves += codes.right_one;
    return moves;
  }
  return columns == 1 && !codes.right_one.empty() ? codes.right_one : with_count(codes.right_many, columns);
}

// What is drawn of the prompt and the line: the rows from `top` (a line taller
// than the screen is shown a screenful at a time, around the cursor), the
// first of them at the top of what is drawn, and the row the cursor is on.
struct drawing {
  bool on_screen = false;
  std::size_t top = 0;
  std::size_t cursor_row = 0;
  screen_size size;
};

// The prompt and the line, with where each of their characters stands on a
// screen `columns` wide.
struct laid_out {
  std::vector<glyph> glyphs;
  std::vector<placed> places;
  // The cursor's place: after a line that ends at the right margin it stays
  // there, as a terminal leaves it after the last column (until the next
  // character wraps), not on the empty row below.
  placed cursor;
  std::size_t rows = 0;
};

laid_out lay_out_line(const std::vector<glyph>& prompt, const line_edit& edit, int columns) {
  laid_out line;
  line.glyphs = prompt;
  line.glyphs.insert(line.glyphs.end(), edit.line.begin(), edit.line.end());
  line.places = lay_out(line.glyphs, columns);
  const placed end = line.places.back();
  const bool ends_at_margin = end.column == 0 && end.row > 0;
  line.rows = ends_at_margin ? end.row : end.row + 1;
  line.cursor = line.places[prompt.size() + edit.cursor];
  if (edit.cursor == edit.line.size() && ends_at_margin) line.cursor = {end.row - 1, columns, 0};
  return line;
}

// Appends the characters of `line` that stand on rows `first` to `last` (both
// included) as the terminal is to get them, over what was there: a Tab as the
// blanks it spans, the rest of a row that a wide character left for the next
// one cleared, and what is below the last character cleared just before it
// (so that a last character at the margin leaves the cursor there, and the
// screen is never cleared from its top left corner, which tmux keeps in its
// history). Returns where the cursor is then.
placed put_rows(std::string& out, const laid_out& line, std::size_t first, std::size_t last, int columns) {
  out += codes.back_to_line_start;
  const auto ends = line.places.end() - 1;
  const auto from =
      std::lower_bound(line.places.begin(), ends, first, [](const placed& p, std::size_t row) { return p.row < row; });
  const auto to = std::upper_bound(from, ends, last, [](std::size_t row, const placed& p) { return row < p.row; });
  placed at{first, 0, 0};
  for (auto place = from; place != to; ++place) {
    if (place->row != at.row && at.column < columns) out += codes.clear_to_line_end;
    if (place + 1 == to) out += codes.clear_below;
    const glyph& g = line.glyphs[static_cast<std::size_t>(place - line.places.begin())];
    if (g.wide == L'\t') {
      out.append(static_cast<std::size_t>(place->width), ' ');
    } else {
      out += g.bytes;
    }
    at = {place->row, place->column + place->width, 0};
  }
  if (from == to) out += codes.clear_below;
  return at;
}

// Draws the prompt and the line again from the top of what is drawn, the
// cursor where it is in the line.
void draw(drawing& drawn, const std::vector<glyph>& prompt, const line_edit& edit) {
  const laid_out line = lay_out_line(prompt, edit, drawn.size.columns);
  const placed cursor = line.cursor;
  const auto shown_rows = static_cast<std::size_t>(drawn.size.rows);
  std::size_t top = 0;
  if (line.rows > shown_rows) {
    top = std::min(drawn.on_screen ? drawn.top : line.rows, line.rows - shown_rows);
    top = std::clamp(top, cursor.row + 1 >= shown_rows ? cursor.row + 1 - shown_rows : 0, cursor.row);
  }
  const std::size_t last = std::min(line.rows, top + shown_rows) - 1;
  std::string out;
  if (drawn.on_screen) out += up(drawn.cursor_row - drawn.top);
  const placed at = put_rows(out, line, top, last, drawn.size.columns);
  if (at.row != cursor.row || at.column != cursor.column) {
    out += up(at.row - cursor.row) + codes.back_to_line_start + right(cursor.column);
  }
  write_waiting(STDOUT_FILENO, out);
  drawn = {true, top, cursor.row, drawn.size};
}

// Writes `bytes` as far as the terminal takes them: where the program ends
// by a signal, a terminal that has gone away is no failure of its own.
void write_if_it_can(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Returns what draws the prompt and the whole line from the top of what is
// drawn, as the terminal would have echoed them, the cursor after them, and
// then `after`.
std::string whole(drawing& drawn, const std::vector<glyph>& prompt, const line_edit& edit, std::string_view after) {
  line_edit at_end = edit;
  at_end.cursor = at_end.line.size();
  const laid_out line = lay_out_line(prompt, at_end, drawn.size.columns);
  std::string out;
  if (drawn.on_screen) out += up(drawn.cursor_row - drawn.top);
  put_rows(out, line, 0, line.rows - 1, drawn.size.columns);
  out += after;
  drawn.on_screen = false;
  return out;
}

// After a resize: terminals that rewrap their lines (tmux, VTE's, kitty,
// iTerm2, Windows Terminal) have rewrapped the one drawn, the cursor where it
// was in it; a line that no longer fits the screen is drawn anew from the top
// of a cleared one.
void resized(drawing& drawn, const std::vector<glyph>& prompt, const line_edit& edit) {
  const screen_size was = drawn.size;
  drawn.size = measure();
  const bool fitted = lay_out_line(prompt, edit, was.columns).rows <= static_cast<std::size_t>(was.rows);
  const laid_out now = lay_out_line(prompt, edit, drawn.size.columns);
  if (drawn.on_screen && fitted && now.rows <= static_cast<std::size_t>(drawn.size.rows)) {
    drawn.top = 0;
    drawn.cursor_row = now.cursor.row;
  } else if (drawn.on_screen) {
    write_waiting(STDOUT_FILENO, codes.clear_all);
    drawn.on_screen = false;
  }
}

// Waits for keys or a signal, `milliseconds` at most (-1: as long as it
// takes); returns whether the keys came. The bytes read are kept in `typed`.
bool wait_for_keys(int milliseconds) {
  std::array<pollfd, 2> ready{{{STDIN_FILENO, POLLIN, 0}, {wake_up[0], POLLIN, 0}}};
  if (poll(ready.data(), ready.size(), milliseconds) <= 0) return false;
  if ((ready[1].revents & POLLIN) != 0) {
    std::array<char, 64> drained{};
    while (read(wake_up[0], drained.data(), drained.size()) > 0) {
    }
  }
  if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
  if (typed_used == typed.size()) {
    typed.clear();
    typed_used = 0;
  }
  std::array<char, 4096> bytes{};
  const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
  if (n > 0) {
    typed.append(bytes.data(), static_cast<std::size_t>(n));
  } else if (n == 0) {
    input_ended = true;
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    const int error = errno;
    restore_modes();
    fail(cannot_read, std::strerror(error));
  }
  return n > 0;
}

bool keys_waiting() {
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  return typed_used < typed.size() || (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0);
}

// Puts everything back as it was while the line was read.
void give_back() {
  restore_modes();
  each_signal(give_signal_back);
}

void take_over() {
  set_keys_mode();
  each_signal(take_signal);
}

// Shows the line whole and puts the terminal back, then takes signal
// `number` as the program would without an editor: it ends or stops it.
void take_as_by_default(int number, drawing& drawn, const std::vector<glyph>& prompt, const line_edit& edit) {
  write_if_it_can(whole(drawn, prompt, edit, ""));
  give_back();
  signal(number, SIG_DFL);
  raise(number);
}

// Acts on the signals caught: a resize, a stop (the terminal as it was while
// the program is stopped), a signal that ends the program (by that signal,
// the terminal as it was); returns whether the line is to be drawn again.
bool act_on_signals(drawing& drawn, const std::vector<glyph>& prompt, const line_edit& edit) {
  bool again = false;
  for (const int number : ending_signals) {
    if (take_caught(number)) take_as_by_default(number, drawn, prompt, edit);
  }
  for (const int number : stopping_signals) {
    if (!take_caught(number)) continue;
    take_as_by_default(number, drawn, prompt, edit);
    // Going on (the shell's fg): the shell has written below the line.
    take_over();
    caught[SIGCONT] = 0;
    drawn.size = measure();
    drawn.on_screen = false;
    again = true;
  }
  if (take_caught(SIGCONT)) {
    // Stopped by another signal and now going on: the shell may have set the
    // terminal's modes back and written below the line.
    set_keys_mode(true);
    drawn.on_screen = false;
    again = true;
  }
  if (take_caught(SIGWINCH)) {
    resized(drawn, prompt, edit);
    again = true;
  }
  return again;
}

}  // namespace

bool start_line_editing(const std::vector<std::string>& locales) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  // The editor reads characters, not bytes, and measures the prompt in columns
  // (two for each Korean one): it needs a locale of the terminal's set.
  const auto installed = [](const std::string& name) { return std::setlocale(LC_CTYPE, name.c_str()) != nullptr; };
  if (std::none_of(locales.begin(), locales.end(), installed)) return false;
  const std::optional<terminal_codes> known = codes_of_terminal(term);
  if (!known) return false;
  codes = *known;
  if (pipe(wake_up.data()) != 0) fail("cannot start editing lines", std::strerror(errno));
  for (const int end : wake_up) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

std::string read_edited_line(std::string_view prompt_bytes) {
  if (input_ended && typed_used == typed.size()) return {};
  const std::vector<glyph> prompt = glyphs_of(prompt_bytes);
  line_edit edit = new_line_edit(entered);
  take_over();
  drawing drawn;
  drawn.size = measure();
  bool waited = false;
  bool changed = true;
  for (;;) {
    changed = act_on_signals(drawn, prompt, edit) || changed;
    bool key_unfinished = false;
    while (typed_used < typed.size()) {
      const key pressed = next_key(std::string_view(typed).substr(typed_used), !waited && !input_ended);
      if (pressed.used == 0) {
        key_unfinished = true;
        break;
      }
      typed_used += pressed.used;
      waited = false;
      changed = changed || pressed.action != key_action::none;
      const edit_result result = apply_key(edit, pressed, entered);
      if (result == edit_result::ended) {
        if (!drawn.on_screen) draw(drawn, prompt, edit);
        give_back();
        return {};
      }
      if (result == edit_result::entered) {
        write_waiting(STDOUT_FILENO, whole(drawn, prompt, edit, "\r\n"));
        give_back();
        std::string line = bytes_of(edit.line);
        remember(entered, line, RESIST_RECALLED_LINES);
        return line + '\n';
      }
    }
    if (input_ended) {
      // The terminal hung up: a line half typed is read as it stands.
      write_if_it_can(whole(drawn, prompt, edit, edit.line.empty() ? "" : "\r\n"));
      give_back();
      return bytes_of(edit.line);
    }
    if (changed && !keys_waiting()) {
      draw(drawn, prompt, edit);
      changed = false;
    }
    // A key's Esc and nothing after it for a while: the Esc alone.
    if (!wait_for_keys(key_unfinished ? rest_of_key_ms : -1) && key_unfinished) waited = true;
  }
}

// Line editing with libedit, in emacs mode as shells have it by default.
#include "console/line_editor.hpp"

#include <histedit.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/failure.hpp"
#include "console/waiting.hpp"

namespace {

EditLine* editor = nullptr;
History* entered = nullptr;
// What the editor draws before the line, again at every redraw.
std::string prompt_shown;

char* shown_prompt(EditLine* /*editor*/) { return prompt_shown.data(); }

// A terminal that names no kind, or the dumb one, has no cursor to move: the
// editor could not redraw a line in place there.
bool moves_its_cursor(const char* term) { return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0; }

// Keeps `line` (with its line end) to be recalled: not an empty one, and a
// repeat of the one before once.
void remember(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (line.empty()) return;
  HistEvent event;
  history(entered, &event, H_ENTER, std::string(line).c_str());
}

// Whether the program went on after Ctrl-Z (the shell's fg): libedit's own
// handler of the signal hands it on here.
volatile std::sig_atomic_t resumed = 0;

void note_resumed(int /*signal*/) { resumed = 1; }

// Back from Ctrl-Z, when the shell has written below the line, draws the
// prompt and the line again in full (a resized window libedit redraws itself).
void redraw_if_resumed() {
  if (resumed != 0) el_set(editor, EL_REFRESH);
  resumed = 0;
}

// Returns the next byte typed, or -1 at the end of the input, read as the
// console reads: libedit's own reading would fail where another program left
// the terminal non-blocking.
int read_byte() {
  char byte = 0;
  return read_waiting(STDIN_FILENO, &byte, 1, redraw_if_resumed) == 1 ? static_cast<unsigned char>(byte) : -1;
}

// Reads the next character typed into `character`; returns 1, or 0 at the end
// of the input. A byte that begins no character of the locale's set is
// dropped, as libedit drops it.
int read_character(EditLine* /*line_editor*/, wchar_t* character) {
  std::mbstate_t state{};
  for (;;) {
    const int next = read_byte();
    if (next < 0) return 0;
    const char byte = static_cast<char>(next);
    const std::size_t used = std::mbrtowc(character, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-1)) {
      state = {};
    } else if (used != static_cast<std::size_t>(-2)) {
      return 1;
    }
  }
}

// Ctrl-D: the end of the input on an empty line, as the terminal itself has
// it (libedit's own writes "^D" there first); else the Delete key.
unsigned char end_or_delete(EditLine* line_editor, int /*key*/) {
  const LineInfo* line = el_line(line_editor);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_NORM;
  el_cursor(line_editor, 1);
  el_deletestr(line_editor, 1);
  return CC_REFRESH;
}

}  // namespace

bool start_line_editing(const std::vector<std::string>& locales) {
  if (!moves_its_cursor(std::getenv("TERM"))) return false;
  // The editor reads characters, not bytes, and measures the prompt in columns
  // (two for each Korean one): it needs a locale of the terminal's set.
  const auto installed = [](const std::string& name) { return std::setlocale(LC_CTYPE, name.c_str()) != nullptr; };
  if (std::none_of(locales.begin(), locales.end(), installed)) return false;
  // Where the terminfo database does not know the terminal, libedit edits it
  // as a plain one and says so on standard error as it starts: a player has no
  // use for that line, so it goes nowhere.
  std::FILE* unheard = std::fopen("/dev/null", "w");
  editor = el_init(RESIST_PROGRAM_NAME, stdin, stdout, unheard != nullptr ? unheard : stderr);
  entered = history_init();
  if (editor == nullptr || entered == nullptr) fail("cannot start editing lines", std::strerror(errno));
  el_set(editor, EL_SETFP, 2, stderr);
  if (unheard != nullptr) std::fclose(unheard);
  // Through its own type: a libedit whose reader takes another character
  // type fails the build here, not the program at a terminal.
  const el_rfunc_t read_keys = read_character;
  el_set(editor, EL_GETCFN, read_keys);
  HistEvent event;
  history(entered, &event, H_SETSIZE, RESIST_RECALLED_LINES);
  history(entered, &event, H_SETUNIQUE, 1);
  el_set(editor, EL_EDITOR, "emacs");
  el_set(editor, EL_HIST, history, entered);
  el_set(editor, EL_PROMPT, shown_prompt);
  // Ctrl-C, Ctrl-Z and a resized window leave the terminal as it was.
  el_set(editor, EL_SIGNAL, 1);
  struct sigaction on_resume = {};
  on_resume.sa_handler = note_resumed;
  sigaction(SIGCONT, &on_resume, nullptr);
  // Ctrl-U and Ctrl-W erase back from the cursor, as shells do, not the line
  // or the marked region.
  el_set(editor, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
  el_set(editor, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
  el_set(editor, EL_ADDFN, "end-or-delete", "End the input on an empty line, else delete", end_or_delete);
  el_set(editor, EL_BIND, "^D", "end-or-delete", nullptr);
  // The user's own bindings, in ~/.editrc (or $EDITRC), as every libedit program reads them.
  el_source(editor, nullptr);
  return true;
}

std::string read_edited_line(std::string_view prompt) {
  prompt_shown.assign(prompt);
  int count = 0;
  const char* line = el_gets(editor, &count);
  if (count < 0) fail(cannot_read, std::strerror(errno));
  if (line == nullptr || count == 0) return {};
  std::string typed(line, static_cast<std::size_t>(count));
  remember(typed);
  return typed;
}

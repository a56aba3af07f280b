#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/line_editor.hpp"
#include "console/waiting.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// The character set of locale `name` where it is installed, from the locale
// itself. The character type is set back to "C" at once: only the line editor
// reads characters by the locale, and it sets the one it reads in itself.
std::optional<std::string> installed_codeset(std::string_view name) {
  if (std::setlocale(LC_CTYPE, std::string(name).c_str()) == nullptr) return std::nullopt;
  std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  return codeset;
}

// Where the lines typed are edited, the editor draws each prompt itself, and
// again as the line is edited: the prompt waits here for the next read, or, when
// its answer was typed on an earlier line, goes out before the next output. The
// line typed last waits to be read, from `typed_read` on.
bool editing = false;
std::string prompt;
std::string typed;
std::size_t typed_read = 0;

std::size_t read_typed(char* data, std::size_t capacity) {
  if (typed_read == typed.size()) {
    typed = read_edited_line(std::exchange(prompt, {}));
    typed_read = 0;
  }
  const std::size_t n = typed.copy(data, capacity, typed_read);
  typed_read += n;
  return n;
}

// Writes the prompt that waits, if its answer came without a read.
void write_waiting_prompt() {
  if (!prompt.empty()) write_waiting(STDOUT_FILENO, std::exchange(prompt, {}));
}

}  // namespace

text_encoding open_console(text_encoding own) {
  const bool terminal = output_is_terminal();
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  const std::string codeset = terminal ? terminal_codeset(environment, installed_codeset) : std::string();
  const text_encoding written = choose_encoding(own, terminal, codeset);
  editing = terminal && isatty(STDIN_FILENO) != 0 &&
            start_line_editing(editing_locales(ctype_locale(environment), codeset, written));
  return written;
}

std::size_t read_input(char* data, std::size_t capacity) {
  return editing ? read_typed(data, capacity) : read_waiting(STDIN_FILENO, data, capacity);
}

reader::prompt_fn input_prompt() {
  if (!editing) return {};
  return [](std::string_view text) {
    write_waiting_prompt();
    prompt.assign(text);
  };
}

void write_output(std::string_view bytes) {
  write_waiting_prompt();
  write_waiting(STDOUT_FILENO, bytes);
}

#ifdef __EMSCRIPTEN__
// Under node, Emscripten's isatty says yes and its fstat no for every standard
// stream: node itself knows.
EM_JS(int, node_output_is_terminal, (), { return require("tty").isatty(1) ? 1 : 0; });
#endif

bool output_is_terminal() {
#ifdef __EMSCRIPTEN__
  return node_output_is_terminal() != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

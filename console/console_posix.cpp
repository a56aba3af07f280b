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
// again as the line is edited: what is written after the last line end waits
// here until the next read shows it as the prompt, or the next write puts it
// out before its own bytes. The line typed last waits to be read, from `typed_read` on.
bool editing = false;
std::string unfinished_line;
std::string typed;
std::size_t typed_read = 0;

std::size_t read_typed(char* data, std::size_t capacity) {
  if (typed_read == typed.size()) {
    typed = read_edited_line(std::exchange(unfinished_line, {}));
    typed_read = 0;
  }
  const std::size_t n = typed.copy(data, capacity, typed_read);
  typed_read += n;
  return n;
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

void write_output(std::string_view bytes) {
  if (!editing) return write_waiting(STDOUT_FILENO, bytes);
  const std::size_t line_end = bytes.rfind('\n');
  if (line_end == std::string_view::npos) {
    unfinished_line += bytes;
    return;
  }
  write_waiting(STDOUT_FILENO, unfinished_line);
  write_waiting(STDOUT_FILENO, bytes.substr(0, line_end + 1));
  unfinished_line.assign(bytes.substr(line_end + 1));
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

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// A descriptor left non-blocking by another program says "not yet" with EAGAIN:
// wait until it is ready instead of taking that for an end or a failure.
void wait_until_ready(int fd, short events, std::string_view what) {
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) fail(what, std::strerror(errno));
  }
}

bool not_yet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The character set of locale `name` where it is installed, from the locale
// itself. Nothing else of the program reads the locale, and nothing shall: the
// character type is set back to "C" at once.
std::optional<std::string> installed_codeset(std::string_view name) {
  if (std::setlocale(LC_CTYPE, std::string(name).c_str()) == nullptr) return std::nullopt;
  std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  return codeset;
}

}  // namespace

text_encoding open_console(text_encoding own) {
  const bool terminal = output_is_terminal();
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  return choose_encoding(own, terminal, terminal ? terminal_codeset(environment, installed_codeset) : std::string());
}

std::size_t read_input(char* data, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (not_yet(errno)) {
      wait_until_ready(STDIN_FILENO, POLLIN, cannot_read);
    } else if (errno != EINTR) {
      fail(cannot_read, std::strerror(errno));
    }
  }
}

void write_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && not_yet(errno)) {
      wait_until_ready(STDOUT_FILENO, POLLOUT, cannot_write);
    } else if (n == 0 || errno != EINTR) {
      fail(cannot_write, std::strerror(n == 0 ? EIO : errno));
    }
  }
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

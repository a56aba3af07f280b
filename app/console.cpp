#include "app/console.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

#ifdef _WIN32

std::size_t read_stdin(char* data, std::size_t capacity) {
  const int n = _read(0, data, static_cast<unsigned>(capacity));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void write_stdout(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = _write(1, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool stdout_is_terminal() { return _isatty(1) != 0; }

#else

std::size_t read_stdin(char* data, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(0, data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

void write_stdout(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(1, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool stdout_is_terminal() { return isatty(1) != 0; }

#endif

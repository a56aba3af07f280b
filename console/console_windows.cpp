#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "console/console.hpp"
#include "console/windows_text.hpp"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

// Pipes and files are read and written with ReadFile and WriteFile, below the C
// runtime: its text mode would take a byte 0x1A for the end of the input, and
// its errors for a closed pipe say nothing useful.
struct streams {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool input_is_console = false;
  bool output_is_console = false;
  bool input_ended = false;
  console_output_text shown;
  console_input_text typed;
};

streams& standard() {
  static streams s;
  return s;
}

// Windows' own messages come in the system's language and code page, which the
// console that shows them need not have: the usual failures are named here.
std::string reason(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return "Broken pipe";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_INVALID_HANDLE:
      return "Bad file descriptor";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_INVALID_FUNCTION:  // a folder, for one
      return "Incorrect function";
    case ERROR_WRITE_FAULT:
      return "Input/output error";
    default:
      return "Windows error " + std::to_string(error);
  }
}

[[noreturn]] void fail(const char* what, DWORD error) {
  std::fprintf(stderr, "%s: %s: %s\n", RESIST_PROGRAM_NAME, what, reason(error).c_str());
  std::exit(1);
}

constexpr const char* cannot_read = "cannot read the input";
constexpr const char* cannot_write = "cannot write the output";

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::size_t read_console(streams& s, char* data, std::size_t capacity) {
  // Three bytes of UTF-8 hold any one UTF-16 unit, a surrogate half included,
  // and one more unit may wait from the read before.
  char16_t typed[4096];
  const DWORD room = static_cast<DWORD>(std::min<std::size_t>(capacity / 3 - 1, std::size(typed)));
  for (;;) {
    DWORD n = 0;
    SetLastError(ERROR_SUCCESS);  // a read that succeeds leaves it as it was
    if (!ReadConsoleW(s.input, reinterpret_cast<wchar_t*>(typed), room, &n, nullptr)) {
      fail(cannot_read, GetLastError());
    }
    if (n == 0) {
      // Ctrl-C or Ctrl-Break aborts the read, and its handler is about to end
      // the process: waiting keeps the dialogue from going on, or ending as if
      // it were the end of the input. Nothing read for any other reason is the end.
      if (GetLastError() != ERROR_OPERATION_ABORTED) {
        s.input_ended = true;
        return 0;
      }
      Sleep(100);
      continue;
    }
    const std::u16string_view line(typed, n);
    if (s.typed.ends_input(line)) {
      s.input_ended = true;
      return 0;
    }
    const std::string bytes = s.typed.convert(line);
    std::copy(bytes.begin(), bytes.end(), data);
    if (!bytes.empty()) return bytes.size();
  }
}

std::size_t read_file(streams& s, char* data, std::size_t capacity) {
  DWORD n = 0;
  if (ReadFile(s.input, data, static_cast<DWORD>(std::min<std::size_t>(capacity, 1 << 20)), &n, nullptr)) {
    return n;
  }
  const DWORD error = GetLastError();
  // The writing end of a pipe has closed: the end of the input.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  fail(cannot_read, error);
}

void write_console(streams& s, std::string_view bytes) {
  const std::u16string text = s.shown.convert(bytes);
  std::u16string_view rest = text;
  while (!rest.empty()) {
    // Older consoles refuse a single write of more than about 64 KiB.
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    DWORD n = 0;
    if (!WriteConsoleW(s.output, reinterpret_cast<const wchar_t*>(rest.data()), size, &n, nullptr)) {
      fail(cannot_write, GetLastError());
    }
    // A console that takes nothing would be asked for ever.
    if (n == 0) fail(cannot_write, ERROR_WRITE_FAULT);
    rest.remove_prefix(n);
  }
}

void write_file(streams& s, std::string_view bytes) {
  const std::string lines = with_cr_lf(bytes);
  std::string_view rest = lines;
  while (!rest.empty()) {
    DWORD n = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1 << 20));
    if (!WriteFile(s.output, rest.data(), size, &n, nullptr)) fail(cannot_write, GetLastError());
    if (n == 0) fail(cannot_write, ERROR_DISK_FULL);
    rest.remove_prefix(n);
  }
}

}  // namespace

text_encoding open_console(text_encoding own) {
  streams& s = standard();
  s.input_is_console = is_console(s.input);
  s.output_is_console = is_console(s.output);
  // A console is written in UTF-16, which write_console makes from UTF-8.
  return choose_encoding(own, s.output_is_console, "UTF-8");
}

std::size_t read_input(char* data, std::size_t capacity) {
  streams& s = standard();
  if (s.input_ended) return 0;
  return s.input_is_console ? read_console(s, data, capacity) : read_file(s, data, capacity);
}

void write_output(std::string_view bytes) {
  streams& s = standard();
  if (s.output_is_console) {
    write_console(s, bytes);
  } else {
    write_file(s, bytes);
  }
}

bool output_is_terminal() { return standard().output_is_console; }

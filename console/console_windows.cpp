#include <windows.h>

#include <algorithm>
#include <string>

#include "console/console.hpp"
#include "console/encoding.hpp"
#include "console/failure.hpp"
#include "console/windows_console_input.hpp"
#include "console/windows_errors.hpp"
#include "console/windows_text.hpp"
#include "io/write_all.hpp"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
static_assert(win32::invalid_function == ERROR_INVALID_FUNCTION && win32::access_denied == ERROR_ACCESS_DENIED &&
                  win32::invalid_handle == ERROR_INVALID_HANDLE && win32::write_fault == ERROR_WRITE_FAULT &&
                  win32::handle_eof == ERROR_HANDLE_EOF && win32::handle_disk_full == ERROR_HANDLE_DISK_FULL &&
                  win32::broken_pipe == ERROR_BROKEN_PIPE && win32::disk_full == ERROR_DISK_FULL &&
                  win32::no_data == ERROR_NO_DATA && win32::pipe_not_connected == ERROR_PIPE_NOT_CONNECTED &&
                  win32::operation_aborted == ERROR_OPERATION_ABORTED,
              "the codes are winerror.h's");

[[noreturn]] void fail_with(std::string_view what, DWORD error) { fail(what, failure_reason(error)); }

console_units read_console(HANDLE input, char16_t* units, std::size_t room) {
  DWORD n = 0;
  SetLastError(ERROR_SUCCESS);  // a read that succeeds leaves it as it was
  if (!ReadConsoleW(input, reinterpret_cast<wchar_t*>(units), static_cast<DWORD>(room), &n, nullptr)) {
    fail_with(cannot_read, GetLastError());
  }
  return {std::u16string_view(units, n), n == 0 ? GetLastError() : ERROR_SUCCESS};
}

// Pipes and files are read and written with ReadFile and WriteFile, below the C
// runtime: its text mode would take a byte 0x1A for the end of the input, and
// its errors for a closed pipe say nothing useful.
struct streams {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool input_is_console = false;
  bool output_is_console = false;
  console_output_text shown;
  // Ctrl-C's handler ends the process while an aborted read waits to be tried again.
  console_input typed{[this](char16_t* units, std::size_t room) { return read_console(input, units, room); },
                      [] { Sleep(100); }};
};

streams& standard() {
  static streams s;
  return s;
}

// A console write takes this many UTF-16 units at most. Windows' documentation
// said (in 2011) that a console write's buffer comes out of a heap of 64 KB that
// the process shares, so that a larger write can fail; 8,192 units (16 KiB)
// stay well inside it (Rust's standard library, for the same reason, writes at
// most 4,096 units, 8 KiB, at a call).
constexpr std::size_t console_write_units = 8192;

// A pipe or a file is read and written this much at most at a call: ReadFile and
// WriteFile count in a DWORD, which a mebibyte fits whatever the caller asks.
constexpr std::size_t file_call_bytes = std::size_t{1} << 20;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::size_t read_file(streams& s, char* data, std::size_t capacity) {
  DWORD n = 0;
  if (ReadFile(s.input, data, static_cast<DWORD>(std::min(capacity, file_call_bytes)), &n, nullptr)) {
    return n;
  }
  const DWORD error = GetLastError();
  if (file_read_outcome(error) == read_outcome::end) return 0;
  fail_with(cannot_read, error);
}

void write_console(streams& s, std::string_view bytes) {
  const std::u16string text = s.shown.convert(bytes);
  const bool all = write_all(std::u16string_view(text), console_write_units, [&](std::u16string_view units) {
    DWORD n = 0;
    if (!WriteConsoleW(s.output, reinterpret_cast<const wchar_t*>(units.data()), static_cast<DWORD>(units.size()), &n,
                       nullptr)) {
      fail_with(cannot_write, GetLastError());
    }
    return std::size_t{n};
  });
  if (!all) fail_with(cannot_write, ERROR_WRITE_FAULT);
}

void write_file(streams& s, std::string_view bytes) {
  const std::string lines = with_cr_lf(bytes);
  const bool all = write_all(std::string_view(lines), file_call_bytes, [&](std::string_view part) {
    DWORD n = 0;
    if (!WriteFile(s.output, part.data(), static_cast<DWORD>(part.size()), &n, nullptr)) {
      fail_with(cannot_write, GetLastError());
    }
    return std::size_t{n};
  });
  if (!all) fail_with(cannot_write, ERROR_DISK_FULL);
}

}  // namespace

text_encoding open_console(text_encoding own) {
  streams& s = standard();
  s.input_is_console = is_console(s.input);
  s.output_is_console = is_console(s.output);
  return windows_encoding(own, s.input_is_console, s.output_is_console);
}

std::size_t read_input(char* data, std::size_t capacity) {
  streams& s = standard();
  return s.input_is_console ? s.typed.read(data, capacity) : read_file(s, data, capacity);
}

// A console edits its lines itself, after the prompt that is written to it.
reader::prompt_fn input_prompt() { return {}; }

void write_output(std::string_view bytes) {
  streams& s = standard();
  if (s.output_is_console) {
    write_console(s, bytes);
  } else {
    write_file(s, bytes);
  }
}

bool output_is_terminal() { return standard().output_is_console; }

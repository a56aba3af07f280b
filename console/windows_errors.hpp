// What the error codes of Windows' reads and writes mean, decided apart from the
// system calls so that the tests decide them on every system, as Windows (not
// only Wine) answers: the codes are Win32's own, as winerror.h numbers them.
#pragma once

#include <string>

namespace win32 {
inline constexpr unsigned long invalid_function = 1;  // a folder read as a file, for one
inline constexpr unsigned long access_denied = 5;
inline constexpr unsigned long invalid_handle = 6;
inline constexpr unsigned long write_fault = 29;
inline constexpr unsigned long handle_eof = 38;
inline constexpr unsigned long handle_disk_full = 39;
inline constexpr unsigned long broken_pipe = 109;  // the other end of a pipe has closed
inline constexpr unsigned long disk_full = 112;
inline constexpr unsigned long no_data = 232;  // a pipe is being closed
inline constexpr unsigned long pipe_not_connected = 233;
inline constexpr unsigned long operation_aborted = 995;  // Ctrl-C or Ctrl-Break stopped a console read
}  // namespace win32

// What a read that failed, or that a console ended with no unit, means.
enum class read_outcome {
  end,    // the input has ended
  retry,  // read again
  fails,  // the program ends with a message
};

// Returns what ReadFile's failure with `error` means for a pipe or a file: the
// end where the writing end of a pipe has closed (Windows says so with
// broken_pipe; Wine ends such a read without a failure) or the file ends.
read_outcome file_read_outcome(unsigned long error);

// Returns what a console read that succeeded with no unit means, with
// GetLastError's `error`: Ctrl-C or Ctrl-Break aborted it, and its handler is
// about to end the process, so the dialogue neither goes on nor ends as if the
// input had; any other empty read is the end.
read_outcome empty_console_read_outcome(unsigned long error);

// Returns the reason a failure with `error` gives in the program's message. The
// usual ones are named here: Windows' own messages come in the system's language
// and code page, which the console that shows them need not have.
std::string failure_reason(unsigned long error);

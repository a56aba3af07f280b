/*
 * Maps error codes with opposite defaults: an unlisted code fails a file read but ends a
 * console's, and in a message it shows as its number.
 */
#include "console/windows_errors.hpp"

read_outcome file_read_outcome(unsigned long error) {
  return error == win32::broken_pipe || error == win32::handle_eof ? read_outcome::end : read_outcome::fails;
}

read_outcome empty_console_read_outcome(unsigned long error) {
  // An error of 0, the default in console_units, is also the end.
  return error == win32::operation_aborted ? read_outcome::retry : read_outcome::end;
}

std::string failure_reason(unsigned long error) {
  switch (error) {
    case win32::broken_pipe:
    case win32::no_data:
    case win32::pipe_not_connected:
      return "Broken pipe";
    case win32::disk_full:
    case win32::handle_disk_full:
      return "No space left on device";
    case win32::invalid_handle:
      return "Bad file descriptor";
    case win32::access_denied:
      return "Permission denied";
    case win32::invalid_function:
      return "Incorrect function";
    case win32::write_fault:
      return "Input/output error";
    default:
      // An unlisted 87 gives "Windows error 87".
      return "Windows error " + std::to_string(error);
  }
}

// What each error code of a read or a write means, as Windows answers.
#include "console/windows_errors.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(file_read_outcome, ends_the_input_only_where_the_pipe_closed_or_the_file_ended) {
  const struct {
    unsigned long error;
    read_outcome expected;
  } cases[] = {
      {109, read_outcome::end},    // ERROR_BROKEN_PIPE: Windows' end of a pipe
      {38, read_outcome::end},     // ERROR_HANDLE_EOF
      {232, read_outcome::fails},  // ERROR_NO_DATA: a write's failure, not a read's end
      {233, read_outcome::fails},  // ERROR_PIPE_NOT_CONNECTED
      {1, read_outcome::fails},    // ERROR_INVALID_FUNCTION: a folder
      {5, read_outcome::fails},    // ERROR_ACCESS_DENIED
      {6, read_outcome::fails},    // ERROR_INVALID_HANDLE
      {995, read_outcome::fails},  // ERROR_OPERATION_ABORTED
      {0, read_outcome::fails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(file_read_outcome(c.error), c.expected);
  }
}

TEST(empty_console_read_outcome, retries_an_aborted_read_and_ends_at_any_other) {
  EXPECT_EQ(empty_console_read_outcome(995), read_outcome::retry);  // Ctrl-C or Ctrl-Break
  for (const unsigned long error : {0ul, 38ul, 109ul, 6ul}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(empty_console_read_outcome(error), read_outcome::end);
  }
}

TEST(failure_reason, names_the_usual_failures_in_the_words_of_posix) {
  const struct {
    unsigned long error;
    std::string expected;
  } cases[] = {
      {109, "Broken pipe"},
      {232, "Broken pipe"},
      {233, "Broken pipe"},
      {112, "No space left on device"},
      {39, "No space left on device"},
      {6, "Bad file descriptor"},
      {5, "Permission denied"},
      {1, "Incorrect function"},
      {29, "Input/output error"},
      {87, "Windows error 87"},
      {4294967295ul, "Windows error 4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(failure_reason(c.error), c.expected);
  }
}

}  // namespace

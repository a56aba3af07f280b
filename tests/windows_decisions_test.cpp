// The Windows console's decisions, as Windows answers: what each error code of a
// read or a write means, and which stream chooses the texts' encoding.
#include "console/windows_decisions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(windows_encoding, follows_the_output_alone) {
  for (const auto own : {text_encoding::cp949, text_encoding::utf8}) {
    for (const bool input_is_console : {false, true}) {
      SCOPED_TRACE(testing::Message() << "input a console: " << input_is_console);
      EXPECT_EQ(windows_encoding(own, input_is_console, true), text_encoding::utf8) << "a console shows UTF-16";
      EXPECT_EQ(windows_encoding(own, input_is_console, false), own) << "a pipe or a file gets the program's own";
    }
  }
}

TEST(write_all, hands_on_everything_at_most_so_much_a_call_however_little_each_takes) {
  const std::u16string text = u"상태이상 수치:110\r\n";  // 13 units
  const struct {
    std::size_t most, takes;  // at most so many a call; each call takes at most `takes`
    std::vector<std::size_t> calls;
  } cases[] = {
      {8192, 8192, {13}},
      {5, 8192, {5, 5, 3}},
      {8192, 3, {13, 10, 7, 4, 1}},
      {4, 3, {4, 4, 4, 4, 1}},
      {1, 1, std::vector<std::size_t>(13, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at most " << c.most << ", taking " << c.takes);
    std::u16string written;
    std::vector<std::size_t> calls;
    EXPECT_TRUE(write_all(std::u16string_view(text), c.most, [&](std::u16string_view units) {
      calls.push_back(units.size());
      const std::u16string_view taken = units.substr(0, c.takes);
      written += taken;
      return taken.size();
    }));
    EXPECT_EQ(written, text);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(write_all, fails_where_a_call_takes_nothing) {
  int calls = 0;
  EXPECT_FALSE(write_all(std::string_view("100\r\n"), 2, [&](std::string_view part) {
    ++calls;
    return calls == 1 ? part.size() : 0;
  }));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(write_all(std::string_view(""), 2, [](std::string_view) -> std::size_t { return 0; }))
      << "nothing to write takes no call";
}

}  // namespace

// An assertion for long texts: where two differ, it names the first line that
// differs, with its number, the line before it and both versions, as readable
// text rather than every byte of both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace same_text_detail {

// Returns how many bytes the UTF-8 character at the start of `text` has, or 0
// where none begins there.
inline std::size_t utf8_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Returns `line` quoted: its characters of UTF-8 as they are, and control
// characters and bytes of any other encoding (CP949, say) escaped.
inline std::string quoted(std::string_view line) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!line.empty()) {
    const auto byte = static_cast<unsigned char>(line[0]);
    const std::size_t length = utf8_length(line);
    if (line[0] == '"' || line[0] == '\\') {
      out += {'\\', line[0]};
    } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
      out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    } else {
      out += line.substr(0, length);
    }
    line.remove_prefix(length == 0 ? 1 : length);
  }
  return out + "\"";
}

// Returns the line of `text` that begins at `start`, without its line end.
inline std::string_view line_at(std::string_view text, std::size_t start) {
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace same_text_detail

// Returns success where `got` is `expected`; otherwise a failure that names the
// first differing line, its number and column (in characters of UTF-8), the line
// before it, and what each text holds there.
inline testing::AssertionResult same_text(const char* got_expression, const char* expected_expression,
                                          std::string_view got, std::string_view expected) {
  using same_text_detail::line_at;
  using same_text_detail::quoted;
  if (got == expected) return testing::AssertionSuccess();
  const std::size_t differs = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size())),
                    expected.begin())
          .first -
      got.begin());
  const std::string_view before = got.substr(0, differs);
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const std::size_t number = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  // UTF-8 continuation bytes do not begin a character.
  const std::size_t column = 1 + static_cast<std::size_t>(std::count_if(
                                     before.begin() + static_cast<std::ptrdiff_t>(line_start), before.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  auto failure = testing::AssertionFailure();
  failure << got_expression << " differs from " << expected_expression << " at line " << number << ", column " << column
          << " (" << got.size() << " bytes against " << expected.size() << "):\n";
  if (line_start > 0) {
    const std::size_t previous = line_start < 2 ? std::string_view::npos : before.rfind('\n', line_start - 2);
    failure << "  line " << number - 1 << ": "
            << quoted(line_at(got, previous == std::string_view::npos ? 0 : previous + 1)) << "\n";
  }
  const auto shown = [&](std::string_view text) {
    return differs == text.size() && line_start == differs ? std::string("(the text has ended)")
                                                           : quoted(line_at(text, line_start));
  };
  failure << "  got:      " << shown(got) << "\n  expected: " << shown(expected);
  return failure;
}

// Returns the end of `text` that has as many lines as `like`: its lines from
// the one where such an ending would begin, or all of it where it has fewer.
inline std::string_view ending_like(std::string_view text, std::string_view like) {
  std::size_t start = text.size();
  for (auto ends = std::count(like.begin(), like.end(), '\n'); start > 0; --start) {
    if (text[start - 1] == '\n' && ends-- == 0) break;
  }
  return text.substr(start);
}

// Returns the lines of `text`, each quoted, one to a line.
inline std::string quoted_lines(std::string_view text) {
  std::string out;
  for (std::size_t start = 0;; start = text.find('\n', start) + 1) {
    out += "\n    " + same_text_detail::quoted(same_text_detail::line_at(text, start));
    if (text.find('\n', start) == std::string_view::npos) return out;
  }
}

// Returns success where `got` ends with `end`; otherwise a failure that shows,
// line by line, its last lines against the expected ending.
inline testing::AssertionResult ends_with_text(const char* got_expression, const char* end_expression,
                                               std::string_view got, std::string_view end) {
  if (got.ends_with(end)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << got_expression << " does not end with " << end_expression
                                     << ".\n  Its last lines:" << quoted_lines(ending_like(got, end))
                                     << "\n  The expected end:" << quoted_lines(end);
}

// Expect or assert `got` to be the text `expected`, naming the first line where it is not.
#define EXPECT_SAME_TEXT(got, expected) EXPECT_PRED_FORMAT2(same_text, got, expected)
#define ASSERT_SAME_TEXT(got, expected) ASSERT_PRED_FORMAT2(same_text, got, expected)
// Expects `got` to end with the text `end`, showing its last lines where it does not.
#define EXPECT_ENDS_WITH_TEXT(got, end) EXPECT_PRED_FORMAT2(ends_with_text, got, end)

// What a Windows console and its pipes take: the console is written and read in
// UTF-16, which this makes from the UTF-8 texts and turns back into UTF-8
// bytes; every line feed leaves as CR LF, as the C runtime's text mode writes it.
// Plain C++, so that the tests and the fuzz target run it on any system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Returns `text` with each line feed as CR LF.
template <class Char>
std::basic_string<Char> with_cr_lf(std::basic_string_view<Char> text) {
  std::basic_string<Char> lines;
  lines.reserve(text.size() + text.size() / 16);
  for (const Char c : text) {
    if (c == Char('\n')) lines += Char('\r');
    lines += c;
  }
  return lines;
}

// Turns blocks of UTF-8 output into the UTF-16 that a console is written with,
// each line feed as CR LF. A character cut by the end of a block waits for the
// next one, so the text is the same wherever the blocks are cut; each byte that
// begins no character, and each sequence broken off, shows as U+FFFD, as
// Unicode's maximal subparts have it. A character still cut when the output
// ends is never shown: the dialogue writes whole texts, so its output ends with
// a whole character.
class console_output_text {
 public:
  // Returns the text of `block`, less a character cut at its end.
  std::u16string convert(std::string_view block);

 private:
  std::string pending_;
};

// Turns what was typed at a console into UTF-8, CR LF as LF. A surrogate pair or
// a CR LF cut by the end of a read waits for the next one; a lone surrogate
// becomes U+FFFD.
class console_input_text {
 public:
  // The most bytes that convert makes of one unit: three of UTF-8 hold any UTF-16
  // unit, a surrogate half included.
  static constexpr std::size_t bytes_per_unit = 3;

  // Returns whether `typed`, the next read, begins a line with Ctrl-Z: that ends
  // the input, as the C runtime's text mode has it.
  bool ends_input(std::u16string_view typed) const {
    return at_line_start_ && !typed.empty() && typed.front() == u'\x1a';
  }

  // Returns the UTF-8 of `typed`, at most bytes_per_unit bytes for each unit of
  // it and for one that waited.
  std::string convert(std::u16string_view typed);

  // Returns the UTF-8 of what still waits when the input ends: a lone high
  // surrogate as U+FFFD, a CR as itself; at most bytes_per_unit bytes.
  std::string finish();

 private:
  char16_t pending_ = 0;
  bool at_line_start_ = true;
};

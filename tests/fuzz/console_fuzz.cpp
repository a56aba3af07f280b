// Runs the Windows console's conversions on arbitrary bytes, cut into blocks and
// reads anywhere, and checks what must hold for every input: the text is the
// same as for one block, no ASCII character is lost, added or moved, the UTF-16
// is well formed, and text that was valid comes back as it went in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/windows_text.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// Where blocks end: lengths from 0 to 7, drawn from `seed`.
template <class Char>
std::vector<std::basic_string_view<Char>> cut(std::basic_string_view<Char> text, std::uint8_t seed) {
  std::vector<std::basic_string_view<Char>> pieces;
  std::uint32_t state = seed * 2654435761u + 1;
  while (!text.empty()) {
    state = state * 1103515245u + 12345u;
    const std::size_t length = std::min<std::size_t>(state >> 28 & 7, text.size());
    pieces.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return pieces;
}

template <class Char>
std::string ascii_of(std::basic_string_view<Char> text) {
  std::string ascii;
  for (const Char c : text) {
    if (static_cast<std::uint32_t>(c) < 0x80) ascii += static_cast<char>(c);
  }
  return ascii;
}

bool is_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

bool well_formed(std::u16string_view units) {
  for (std::size_t k = 0; k < units.size(); ++k) {
    if (!is_surrogate(units[k])) continue;
    if (units[k] > 0xDBFF || k + 1 == units.size() || units[k + 1] < 0xDC00 || units[k + 1] > 0xDFFF) return false;
    ++k;
  }
  return true;
}

// UTF-16 as UTF-8, for well-formed text: written here apart from the code under test.
std::string utf8_of(std::u16string_view units) {
  std::string bytes;
  for (std::size_t k = 0; k < units.size(); ++k) {
    char32_t c = units[k];
    if (is_surrogate(c)) c = 0x10000 + ((c - 0xD800) << 10) + (units[++k] - 0xDC00u);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      bytes += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return bytes;
}

// Returns what a `Converter` makes of `text` in one piece, after requiring that it
// makes the same of `text` cut as `seed` says. A last line feed ends anything left
// waiting, in both runs alike.
template <class Converter, class Char>
auto converted(std::basic_string_view<Char> text, std::uint8_t seed, const char* what) {
  const Char line_feed[] = {Char('\n')};
  const std::basic_string_view<Char> end(line_feed, 1);
  Converter whole_run;
  auto whole = whole_run.convert(text);
  whole += whole_run.convert(end);
  Converter cut_run;
  decltype(whole) pieces;
  for (const auto piece : cut(text, seed)) pieces += cut_run.convert(piece);
  pieces += cut_run.convert(end);
  require(pieces == whole, what);
  return whole;
}

void check_output(std::string_view bytes, std::uint8_t seed) {
  const std::u16string whole =
      converted<console_output_text>(bytes, seed, "the output is the same wherever the blocks are cut");

  const std::string lines = with_cr_lf(std::string_view(std::string(bytes) + "\n"));
  require(ascii_of(std::u16string_view(whole)) == ascii_of(std::string_view(lines)),
          "every ASCII character of the output, in order, and nothing else");
  require(well_formed(whole), "the console is given well-formed UTF-16");
  if (whole.find(u'\xfffd') == std::u16string::npos) {
    require(utf8_of(whole) == lines, "text without a broken sequence comes out as it went in");
  }
}

void check_input(std::u16string_view units, std::uint8_t seed) {
  const std::string whole =
      converted<console_input_text>(units, seed, "the input is the same wherever the reads are cut");

  // What a typed line must give: each CR LF as LF, everything else as it is.
  std::u16string lines(units);
  lines += u'\n';
  std::u16string expected;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == u'\r' && k + 1 < lines.size() && lines[k + 1] == u'\n') continue;
    expected += lines[k];
  }
  require(ascii_of(std::string_view(whole)) == ascii_of(std::u16string_view(expected)),
          "every ASCII character of the input, in order, and nothing else");
  if (well_formed(expected)) require(whole == utf8_of(expected), "well-formed input comes in as it was typed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_output(bytes, data[0]);
  std::u16string units;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) | static_cast<unsigned char>(bytes[k + 1]) << 8);
  }
  check_input(units, data[0]);
  return 0;
}

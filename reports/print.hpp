// printf-style writing of the program's texts, decided here rather than by the C
// runtime, so every platform writes the same digits.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "io/writer.hpp"
#include "reports/format.hpp"

namespace print_detail {

// The most bytes each conversion writes: an int's sign and ten digits, a float's
// sign, up to twenty digits, the point and two decimals.
constexpr std::size_t most_bytes(int) { return 11; }
constexpr std::size_t most_bytes(char) { return 1; }
constexpr std::size_t most_bytes(float) { return 24; }

// Writes the digits of `magnitude` at `p`; returns the end.
char* put_digits(char* p, unsigned magnitude);

// Each writes its value at `p`, as its conversion does, and returns the end.
// Most numbers written have one to three digits, and are written in line.
inline char* put(char* p, int value) {
  unsigned magnitude = static_cast<unsigned>(value);
  if (value < 0) {
    *p++ = '-';
    magnitude = 0U - magnitude;
  }
  if (magnitude >= 1000) return put_digits(p, magnitude);
  if (magnitude >= 100) {
    *p++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
    *p++ = static_cast<char>('0' + magnitude / 10);
  } else if (magnitude >= 10) {
    *p++ = static_cast<char>('0' + magnitude / 10);
  }
  *p = static_cast<char>('0' + magnitude % 10);
  return p + 1;
}
inline char* put(char* p, char value) {
  *p = value;
  return p + 1;
}
char* put(char* p, float value);

// Copies `text` to `p` and returns the end. The texts between conversions are
// short: in line, as a few word-sized copies that may overlap, each within the
// text, in place of a call for each.
inline char* put_text(char* p, std::string_view text) {
  const char* s = text.data();
  const std::size_t n = text.size();
  if (n >= 16) {
    for (std::size_t at = 0; at + 16 < n; at += 16) std::memcpy(p + at, s + at, 16);
    std::memcpy(p + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(p, s, 8);
    std::memcpy(p + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(p, s, 4);
    std::memcpy(p + n - 4, s + n - 4, 4);
  } else {
    for (std::size_t at = 0; at < n; ++at) p[at] = s[at];
  }
  return p + n;
}

}  // namespace print_detail

// Writes `format` with each of its conversions replaced by the next of `args`,
// whose types the format was checked against when it was compiled, in the
// manner of printf in the "C" locale. The whole text is made in the writer's
// buffer, in one pass.
template <class... Args>
void print(writer& out, format_string<std::type_identity_t<Args>...> format, Args... args) {
  using namespace print_detail;
  char* p = out.room(format.text().size() + (most_bytes(args) + ... + 0));
  p = put_text(p, format.literal(0));
  std::size_t next = 1;
  ((p = put_text(put(p, args), format.literal(next++))), ...);
  out.commit(p);
}

// Writes `value` in decimal, with a minus sign when negative.
void write_int(writer& out, int value);

// Writes `value` with two decimals and a point, as "%.2f" does, but rounds an exact
// half away from zero (3.125 gives 3.13), as the Windows C runtime msvcrt.dll
// does; glibc, and the UCRT since Windows 10 version 2004, round it to even
// (3.12). One rule of our own gives the same bytes on every platform. Exact for
// every float of magnitude below 10^16.
void write_fixed2(writer& out, float value);

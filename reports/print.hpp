// printf-style writing of the program's texts, decided here rather than by the C
// runtime, so every platform writes the same digits.
#pragma once

#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "io/writer.hpp"
#include "reports/format.hpp"

// One value for a conversion: "%d" takes an int, "%c" a char, "%.2f" a float.
struct print_arg {
  enum class kind { integer, character, fixed2 };
  print_arg(int v) : what(kind::integer), integer(v) {}
  print_arg(char v) : what(kind::character), character(v) {}
  print_arg(float v) : what(kind::fixed2), fixed2(v) {}

  kind what;
  union {
    int integer;
    char character;
    float fixed2;
  };
};

// Writes `format` with each of its conversions ("%d", "%c", "%.2f") replaced by
// the next of `args`, which it takes, in the manner of printf in the "C" locale.
void print_args(writer& out, std::string_view format, std::initializer_list<print_arg> args);

// Writes `format` with each of its conversions replaced by the next of `args`,
// whose types the format was checked against when it was compiled.
template <class... Args>
void print(writer& out, format_string<std::type_identity_t<Args>...> format, Args... args) {
  print_args(out, format.text(), {print_arg(args)...});
}

// Writes `value` in decimal, with a minus sign when negative.
void write_int(writer& out, int value);

// Writes `value` with two decimals and a point, as "%.2f" does, but rounds an exact
// half away from zero (3.125 gives 3.13), as the Windows C runtime msvcrt.dll
// does; glibc, and the UCRT since Windows 10 version 2004, round it to even
// (3.12). One rule of our own gives the same bytes on every platform. Exact for
// every float of magnitude below 10^16.
void write_fixed2(writer& out, float value);

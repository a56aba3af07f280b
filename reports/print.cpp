#include "reports/print.hpp"

#include <charconv>
#include <cmath>

void write_int(writer& out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void write_fixed2(writer& out, float value) {
  // A float has 24 significant bits and 100 needs 7, so the product is exact in
  // double and llround sees the true value: halves are real halves.
  const long long hundredths = std::llround(static_cast<double>(value) * 100.0);
  const unsigned long long magnitude =
      hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
  char digits[32];
  char* p = digits;
  if (std::signbit(value)) *p++ = '-';  // as printf, which writes -0.00 too
  p = std::to_chars(p, digits + sizeof digits, magnitude / 100).ptr;
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  *p++ = '.';
  *p++ = static_cast<char>('0' + cents / 10);
  *p++ = static_cast<char>('0' + cents % 10);
  out.write(std::string_view(digits, static_cast<std::size_t>(p - digits)));
}

void print_args(writer& out, std::string_view format, std::initializer_list<print_arg> args) {
  const print_arg* arg = args.begin();
  std::size_t literal = 0;
  for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', literal)) {
    out.write(format.substr(literal, at - literal));
    // Each conversion takes its argument, as format_string checked: the argument
    // tells which it is.
    switch (arg->what) {
      case print_arg::kind::integer:
        write_int(out, arg->integer);
        literal = at + 2;
        break;
      case print_arg::kind::character:
        out.put(arg->character);
        literal = at + 2;
        break;
      case print_arg::kind::fixed2:
        write_fixed2(out, arg->fixed2);
        literal = at + 4;
        break;
    }
    ++arg;
  }
  out.write(format.substr(literal));
}

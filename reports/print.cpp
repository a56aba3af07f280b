#include "reports/print.hpp"

#include <charconv>
#include <cmath>

namespace print_detail {

char* put_digits(char* p, unsigned magnitude) { return std::to_chars(p, p + 10, magnitude).ptr; }

char* put(char* p, float value) {
  // A float has 24 significant bits and 100 needs 7, so the product is exact in
  // double and llround sees the true value: halves are real halves.
  const long long hundredths = std::llround(static_cast<double>(value) * 100.0);
  const unsigned long long magnitude =
      hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
  if (std::signbit(value)) *p++ = '-';  // as printf, which writes -0.00 too
  p = std::to_chars(p, p + 20, magnitude / 100).ptr;
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  *p++ = '.';
  *p++ = static_cast<char>('0' + cents / 10);
  *p++ = static_cast<char>('0' + cents % 10);
  return p;
}

}  // namespace print_detail

void write_int(writer& out, int value) {
  out.commit(print_detail::put(out.room(print_detail::most_bytes(value)), value));
}

void write_fixed2(writer& out, float value) {
  out.commit(print_detail::put(out.room(print_detail::most_bytes(value)), value));
}

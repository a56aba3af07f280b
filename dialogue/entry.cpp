#include "dialogue/entry.hpp"

namespace {

// The white space of the "C" locale, which "%d" skips.
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void drop_rest_of_line(reader& in) {
  for (int c = in.peek(); c != -1; c = in.peek()) {
    in.skip();
    if (c == '\n') return;
  }
}

}  // namespace

entry read_entry(reader& in) {
  int c = in.peek();
  while (is_space(c)) {
    in.skip();
    c = in.peek();
  }
  if (c == -1) return {entry::kind::end, 0};

  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    in.skip();
    c = in.peek();
  }
  if (!is_digit(c)) {
    drop_rest_of_line(in);
    return {entry::kind::not_a_number, 0};
  }

  long long magnitude = 0;
  for (; is_digit(c); c = in.peek()) {
    in.skip();
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > entry_limit) magnitude = entry_limit;
  }
  return {entry::kind::number, negative ? -magnitude : magnitude};
}

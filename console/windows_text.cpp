#include "console/windows_text.hpp"

#include <utility>

namespace {

constexpr char16_t replacement = u'\xfffd';

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One step of decoding UTF-8: the code point (U+FFFD for a broken sequence) and
// how many bytes it took; no bytes when the sequence runs past the end so far.
struct decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes the character at the front of `bytes`. A broken sequence takes only its
// longest valid start (Unicode's "maximal subpart"), so the next character is
// found where a decoder of the whole text would find it.
decoded decode_utf8(std::string_view bytes) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {replacement, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {0, 0};
    const unsigned char next = byte(k);
    if (next < low || next > high) return {replacement, k};
    code_point = code_point << 6 | (next & 0x3Fu);
    low = 0x80, high = 0xBF;
  }
  return {code_point, length};
}

void append_utf16(std::u16string& text, char32_t code_point) {
  if (code_point < 0x10000) {
    text += static_cast<char16_t>(code_point);
  } else {
    code_point -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (code_point >> 10));
    text += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
  }
}

void append_utf8(std::string& bytes, char32_t code_point) {
  const auto add = [&](char32_t b) { bytes += static_cast<char>(b); };
  if (code_point < 0x80) {
    add(code_point);
  } else if (code_point < 0x800) {
    add(0xC0 | code_point >> 6);
    add(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    add(0xE0 | code_point >> 12);
    add(0x80 | (code_point >> 6 & 0x3F));
    add(0x80 | (code_point & 0x3F));
  } else {
    add(0xF0 | code_point >> 18);
    add(0x80 | (code_point >> 12 & 0x3F));
    add(0x80 | (code_point >> 6 & 0x3F));
    add(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

std::u16string console_output_text::convert(std::string_view block) {
  pending_.append(block);
  std::u16string text;
  text.reserve(pending_.size());
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const decoded next = decode_utf8(rest);
    if (next.length == 0) break;
    append_utf16(text, next.code_point);
    rest.remove_prefix(next.length);
  }
  pending_.erase(0, pending_.size() - rest.size());
  return with_cr_lf(std::u16string_view(text));
}

std::string console_input_text::convert(std::u16string_view typed) {
  if (!typed.empty()) at_line_start_ = typed.back() == u'\n';
  std::u16string units;
  if (pending_ != 0) units += std::exchange(pending_, 0);
  units.append(typed);
  // A high surrogate or a CR at the end may be the first half of what the next
  // read ends.
  if (!units.empty() && (is_high_surrogate(units.back()) || units.back() == u'\r')) {
    pending_ = units.back();
    units.pop_back();
  }
  std::string bytes;
  bytes.reserve(units.size() * 3);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const char16_t unit = units[k];
    if (unit == u'\r' && k + 1 < units.size() && units[k + 1] == u'\n') continue;
    if (is_high_surrogate(unit) && k + 1 < units.size() && is_low_surrogate(units[k + 1])) {
      append_utf8(bytes, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{units[k + 1]} - 0xDC00));
      ++k;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(bytes, replacement);
    } else {
      append_utf8(bytes, unit);
    }
  }
  return bytes;
}

std::string console_input_text::finish() {
  std::string bytes;
  if (pending_ != 0) append_utf8(bytes, is_high_surrogate(std::exchange(pending_, 0)) ? replacement : u'\r');
  return bytes;
}

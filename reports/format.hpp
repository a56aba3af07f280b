// The printf-style formats of the program's texts, checked when the program is
// compiled: a format whose conversions do not take its arguments, in order,
// stops the build, in every preset.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace format_detail {

// Returns the conversion that takes a T: "%d" an int, "%c" a char, "%.2f" a float.
template <class T>
consteval std::string_view conversion() {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, char> || std::is_same_v<T, float>,
                "a format takes int, char and float arguments only");
  if constexpr (std::is_same_v<T, int>) return "%d";
  if constexpr (std::is_same_v<T, char>) return "%c";
  return "%.2f";
}

// Not constexpr: reached while a format is checked, it stops the build, and its
// name says why.
void format_does_not_match_its_arguments();

}  // namespace format_detail

// A format whose conversions take Args, in order, and which has no other "%".
// Where each conversion stands is found when the program is compiled, so that
// writing the format looks for nothing.
template <class... Args>
class format_string {
 public:
  template <std::size_t N>
  consteval format_string(const char (&text)[N]) : text_(text, N - 1) {
    static_assert(N <= 0xFFFF, "a format's text is shorter than 64 KiB");
    constexpr std::string_view conversions[] = {format_detail::conversion<Args>()..., ""};
    std::size_t next = 0;
    std::size_t literal = 0;
    for (std::size_t at = text_.find('%'); at != std::string_view::npos; at = text_.find('%', at + 1)) {
      if (next == sizeof...(Args) || text_.substr(at, conversions[next].size()) != conversions[next]) {
        format_detail::format_does_not_match_its_arguments();
      }
      literals_[next] = {static_cast<unsigned short>(literal), static_cast<unsigned short>(at)};
      at += conversions[next++].size() - 1;
      literal = at + 1;
    }
    if (next != sizeof...(Args)) format_detail::format_does_not_match_its_arguments();
    literals_[next] = {static_cast<unsigned short>(literal), static_cast<unsigned short>(text_.size())};
  }

  // Returns the format's text.
  constexpr std::string_view text() const { return text_; }

  // Returns the text before conversion `n`, or after the last one for n equal to
  // the number of conversions.
  constexpr std::string_view literal(std::size_t n) const {
    return {text_.data() + literals_[n].begin, static_cast<std::size_t>(literals_[n].end - literals_[n].begin)};
  }

 private:
  struct span {
    unsigned short begin = 0, end = 0;
  };

  std::string_view text_;
  span literals_[sizeof...(Args) + 1];
};

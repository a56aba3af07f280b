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
template <class... Args>
class format_string {
 public:
  template <std::size_t N>
  consteval format_string(const char (&text)[N]) : text_(text, N - 1) {
    constexpr std::string_view conversions[] = {format_detail::conversion<Args>()..., ""};
    std::size_t next = 0;
    for (std::size_t at = text_.find('%'); at != std::string_view::npos; at = text_.find('%', at + 1)) {
      if (next == sizeof...(Args) || text_.substr(at, conversions[next].size()) != conversions[next]) {
        format_detail::format_does_not_match_its_arguments();
      }
      at += conversions[next++].size() - 1;
    }
    if (next != sizeof...(Args)) format_detail::format_does_not_match_its_arguments();
  }

  // Returns the format's text.
  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

#include "console/encoding.hpp"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

// Returns `name` in lower case without '-' and '_', as character sets are
// spelt in many ways: "UTF-8", "utf8", "EUC-KR", "eucKR", "ANSI_X3.4-1968".
std::string plain(std::string_view name) {
  std::string spelt;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    spelt += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return spelt;
}

// Whether the character set spelt `set` (as plain spells it) holds ASCII alone
// or is not named, which terminals show as UTF-8.
bool shown_as_utf8(const std::string& set) {
  return set.empty() || set == "ansix3.41968" || set == "usascii" || set == "ascii" || set == "646";
}

// Each encoding of encodings.def, in the order of text_encoding: the character
// sets that show it, as plain spells them and separated by blanks, and its texts.
struct declared_encoding {
  std::string_view character_sets;
  const dialogue_texts& texts;
};
constexpr declared_encoding declared[] = {
#define RESIST_ENCODING(name, codec, program, character_sets, description) {character_sets, texts_##name::dialogue},
#include "encodings.def"
#undef RESIST_ENCODING
};

const declared_encoding& declared_as(text_encoding encoding) { return declared[static_cast<std::size_t>(encoding)]; }

// Whether `set` is among the character sets that show `encoding`.
bool is_set_of(text_encoding encoding, const std::string& set) {
  std::string_view sets = declared_as(encoding).character_sets;
  while (!sets.empty()) {
    const std::size_t blank = sets.find(' ');
    if (sets.substr(0, blank) == set) return true;
    sets = blank == std::string_view::npos ? std::string_view() : sets.substr(blank + 1);
  }
  return false;
}

// Returns the encoding of the texts that a terminal of character set `set` (as
// plain spells it) shows, or nothing where the program has no texts in it.
std::optional<text_encoding> shown_encoding(const std::string& set) {
  if (shown_as_utf8(set)) return text_encoding::utf8;
  for (std::size_t i = 0; i < std::size(declared); ++i) {
    const auto encoding = static_cast<text_encoding>(i);
    if (is_set_of(encoding, set)) return encoding;
  }
  return std::nullopt;
}

}  // namespace

std::string_view locale_codeset(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view codeset = name.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

std::string_view ctype_locale(const environment_fn& environment) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = environment(variable);
    if (name != nullptr && *name != '\0') return name;
  }
  return {};
}

std::string terminal_codeset(const environment_fn& environment, const installed_codeset_fn& installed) {
  const std::string_view name = ctype_locale(environment);
  if (name.empty()) return {};
  if (std::optional<std::string> codeset = installed(name)) return *std::move(codeset);
  return std::string(locale_codeset(name));
}

text_encoding terminal_encoding(std::string_view codeset, text_encoding own) {
  return shown_encoding(plain(codeset)).value_or(own);
}

std::vector<std::string> editing_locales(std::string_view name, std::string_view codeset, text_encoding written) {
  const std::string set = plain(codeset);
  std::vector<std::string> locales;
  if (shown_encoding(set) != written) return locales;
  if (is_set_of(written, set)) locales.emplace_back(name);
  if (written == text_encoding::utf8) locales.emplace_back("C.UTF-8");
  return locales;
}

text_encoding choose_encoding(text_encoding own, bool terminal, std::string_view codeset) {
  return terminal ? terminal_encoding(codeset, own) : own;
}

text_encoding windows_encoding(text_encoding own, bool /*input_is_console*/, bool output_is_console) {
  return choose_encoding(own, output_is_console, "UTF-8");
}

const dialogue_texts& texts_in(text_encoding encoding) { return declared_as(encoding).texts; }

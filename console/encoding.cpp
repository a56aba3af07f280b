#include "console/encoding.hpp"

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

// Whether the character set spelt `set` (as plain spells it) is UTF-8, or one
// that holds ASCII alone or is not named, which terminals show as UTF-8.
bool shows_utf8(const std::string& set) {
  return set == "utf8" || set.empty() || set == "ansix3.41968" || set == "usascii" || set == "ascii" || set == "646";
}

// Whether the character set spelt `set` holds the CP949 texts' every byte.
bool shows_cp949(const std::string& set) { return set == "cp949" || set == "euckr" || set == "uhc"; }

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
  const std::string set = plain(codeset);
  if (shows_utf8(set)) return text_encoding::utf8;
  if (shows_cp949(set)) return text_encoding::cp949;
  return own;
}

std::vector<std::string> editing_locales(std::string_view name, std::string_view codeset, text_encoding written) {
  const std::string set = plain(codeset);
  std::vector<std::string> locales;
  if (written == text_encoding::utf8) {
    if (set == "utf8") locales.emplace_back(name);
    if (shows_utf8(set)) locales.emplace_back("C.UTF-8");
  } else if (shows_cp949(set)) {
    locales.emplace_back(name);
  }
  return locales;
}

text_encoding choose_encoding(text_encoding own, bool terminal, std::string_view codeset) {
  return terminal ? terminal_encoding(codeset, own) : own;
}

text_encoding windows_encoding(text_encoding own, bool /*input_is_console*/, bool output_is_console) {
  return choose_encoding(own, output_is_console, "UTF-8");
}

const dialogue_texts& texts_in(text_encoding encoding) {
  return encoding == text_encoding::cp949 ? texts_cp949::dialogue : texts_utf8::dialogue;
}

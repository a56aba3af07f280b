// Which of its sets of texts a program writes. Pipes and files get the
// program's own encoding, whatever the locale says; a terminal gets the set that
// it shows, where the program has one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/texts.hpp"

// The encodings a program holds its texts in, as encodings.def declares them.
enum class text_encoding {
#define RESIST_ENCODING(name, codec, program, character_sets, description) name,
#include "encodings.def"
#undef RESIST_ENCODING
};

// Returns the character set that locale name `name` names: "EUC-KR" for
// "ko_KR.EUC-KR@euro", and "" for "C", "POSIX" or a name without one.
std::string_view locale_codeset(std::string_view name);

// Looks up an environment variable as std::getenv does: its value, or null.
using environment_fn = std::function<const char*(const char* name)>;

// Returns the character set of the locale that name names where that locale is
// installed, or nothing.
using installed_codeset_fn = std::function<std::optional<std::string>(std::string_view name)>;

// Returns the name of the locale that sets the character type in `environment`:
// the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, as POSIX has
// it, or "" where none is.
std::string_view ctype_locale(const environment_fn& environment);

// Returns the character set that a terminal shows, as the locale of
// `environment` names it: what that locale says of itself where it is installed
// (`installed`), which also covers a name without one ("ko_KR"); for one that is
// not, what its name says; "" where no locale is set.
std::string terminal_codeset(const environment_fn& environment, const installed_codeset_fn& installed);

// Returns the encoding of the texts for a terminal whose character set is
// `codeset` (as nl_langinfo(CODESET) or a locale name spells it): the one whose
// character sets in encodings.def name it (UTF-8 for UTF-8; CP949 for CP949 and
// EUC-KR, which holds every text), and UTF-8 also for an empty or ASCII set,
// which nearly every such terminal shows as UTF-8; `own` for any other, since
// the program has no texts in it.
text_encoding terminal_encoding(std::string_view codeset, text_encoding own);

// Returns the locales, best first, in which a line editor reads what is typed
// at a terminal whose locale is `name`, with character set `codeset`, and
// measures the prompts written to it in `written`: that locale where its set is
// the texts' own (UTF-8; EUC-KR or CP949 for CP949), and "C.UTF-8" for UTF-8
// texts at a terminal of UTF-8, ASCII or no locale, which shows UTF-8; none at a
// terminal of any other set, whose typing the texts' set would misread.
std::vector<std::string> editing_locales(std::string_view name, std::string_view codeset, text_encoding written);

// Returns the encoding to write the texts in: `own` to a pipe or a file, and at
// a terminal (`terminal`) the one that its character set `codeset` calls for.
text_encoding choose_encoding(text_encoding own, bool terminal, std::string_view codeset);

// Returns the encoding to write the texts in on Windows: a console's output is
// written in UTF-16 made from UTF-8, and a pipe or a file gets `own`, whatever
// the input is.
text_encoding windows_encoding(text_encoding own, bool input_is_console, bool output_is_console);

// Returns the program's texts in `encoding`.
const dialogue_texts& texts_in(text_encoding encoding);

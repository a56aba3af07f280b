// Which of its two sets of texts a program writes. Pipes and files get the
// program's own encoding, whatever the locale says; a terminal gets the set that
// it shows, where the program has one.
#pragma once

#include <string_view>

#include "dialogue/texts.hpp"

// The encodings a program holds its texts in.
enum class text_encoding { cp949, utf8 };

// Returns the character set that locale name `name` names: "EUC-KR" for
// "ko_KR.EUC-KR@euro", and "" for "C", "POSIX" or a name without one.
std::string_view locale_codeset(std::string_view name);

// Returns the encoding of the texts for a terminal whose character set is
// `codeset` (as nl_langinfo(CODESET) or a locale name spells it): UTF-8 for
// UTF-8, and also for an empty or ASCII set, which nearly every such terminal
// shows as UTF-8; CP949 for CP949 and EUC-KR, which holds every text; `own`
// for any other, since the program has no texts in it.
text_encoding terminal_encoding(std::string_view codeset, text_encoding own);

// Returns the encoding to write the texts in: `own` to a pipe or a file, and at
// a terminal (`terminal`) the one that its character set `codeset` calls for.
text_encoding choose_encoding(text_encoding own, bool terminal, std::string_view codeset);

// Returns the program's texts in `encoding`.
const dialogue_texts& texts_in(text_encoding encoding);

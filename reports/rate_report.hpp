#pragma once

#include "io/writer.hpp"
#include "reports/texts.hpp"

// Writes the rate report for reduction level `red` in `texts`: the level, the
// remaining duration, the run of values with this level and the next change
// point. The last line is left open; whatever follows begins with a line feed.
void en_return(writer& out, const report_texts& texts, int red);

#pragma once

#include "io/writer.hpp"
#include "reports/texts.hpp"

// Writes the table of change points in `texts`: every value from 1 to 500 at which
// the reduction level steps up, with its level, then a row for 500 and an empty line.
void endure_table(writer& out, const report_texts& texts);

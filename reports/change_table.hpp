#pragma once

#include "reports/writer.hpp"

// Writes the table of change points: every value from 1 to 500 at which the
// reduction level steps up, with its level, then a row for 500 and an empty line.
void endure_table(writer& out);

#pragma once

#include "app/reader.hpp"
#include "reports/writer.hpp"

// Runs the calculator's dialogue over `in` and `out` until the input ends: the
// introduction, then base entry of a resistance value and additional entry of
// amounts added to it.
void run_dialogue(reader& in, writer& out);

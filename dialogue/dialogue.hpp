#pragma once

#include <functional>

#include "dialogue/texts.hpp"
#include "io/reader.hpp"
#include "io/writer.hpp"

// The values the dialogue accepts, typed or summed; 0 at base entry asks for the
// change-point table.
inline constexpr int lowest_value = 0;
inline constexpr int highest_value = 500;

// Told each resistance value that the dialogue accepts, typed or summed, with its
// reduction level; a page shows it on its plot.
using accepted_fn = std::function<void(int value, int level)>;

// Runs the calculator's dialogue over `in` and `out`, in `texts`, until the input
// ends: the introduction, then base entry of a resistance value and additional
// entry of amounts added to it. `in` is tied to `out`, so that every prompt is
// out before the dialogue waits for its answer.
void run_dialogue(reader& in, writer& out, const dialogue_texts& texts, const accepted_fn& accepted = {});

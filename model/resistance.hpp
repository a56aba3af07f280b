// The resistance model: how a resistance value shortens status ailments.
// Pure arithmetic on plain numbers; nothing here reads, writes or remembers.
#pragma once

// Returns the reduction level of resistance value `a`: the percentage by which
// ailments are shortened, the integer part of 28 * log10(a) + 1. Values below 1
// shorten nothing and give 0.
int endure_fn(int a);

// Returns the smallest resistance value of at least 1 whose level is at least `a`
// (a change point), from a few evaluations of the formula around where the level
// begins. Levels of 0 and below give 0. A level that no int below INT_MAX reaches
// gives INT_MAX.
int reduce_fn(int a);

// Returns by how many percent the remaining duration shrinks when the level moves
// from `ori` to `plus`: positive when `plus` is higher, negative when lower.
// Both levels must be below 100.
float plus_eff(int ori, int plus);

// The reduction curve as the tests know it apart from the code: every level the
// values 1 to 562 reach, with its change point (its first value) and its last
// value, each level from the exact integer part of 28 * log10(value) + 1.
#pragma once

#include <iterator>
#include <string>

struct level_run {
  int level, first, last;
};

inline constexpr level_run curve[] = {
    {1, 1, 1},       {9, 2, 2},       {14, 3, 3},      {17, 4, 4},      {20, 5, 5},
    {22, 6, 6},      {24, 7, 7},      {26, 8, 8},      {27, 9, 9},      {29, 10, 10},
    {30, 11, 11},    {31, 12, 12},    {32, 13, 13},    {33, 14, 15},    {34, 16, 16},
    {35, 17, 17},    {36, 18, 19},    {37, 20, 20},    {38, 21, 22},    {39, 23, 24},
    {40, 25, 26},    {41, 27, 29},    {42, 30, 31},    {43, 32, 34},    {44, 35, 37},
    {45, 38, 40},    {46, 41, 43},    {47, 44, 47},    {48, 48, 51},    {49, 52, 56},
    {50, 57, 61},    {51, 62, 66},    {52, 67, 71},    {53, 72, 78},    {54, 79, 84},
    {55, 85, 92},    {56, 93, 99},    {57, 100, 108},  {58, 109, 117},  {59, 118, 127},
    {60, 128, 138},  {61, 139, 150},  {62, 151, 163},  {63, 164, 177},  {64, 178, 193},
    {65, 194, 209},  {66, 210, 227},  {67, 228, 247},  {68, 248, 268},  {69, 269, 291},
    {70, 292, 316},  {71, 317, 343},  {72, 344, 372},  {73, 373, 404},  {74, 405, 439},
    {75, 440, 477},  {76, 478, 517},  {77, 518, 562},
};

// Returns the run of the curve that `value` (1 to 562) lies in.
inline const level_run& run_of(int value) {
  for (const level_run& run : curve) {
    if (value <= run.last) return run;
  }
  return curve[std::size(curve) - 1];
}

// Returns the four lines of the rate report for `level`, whose values run from
// `first` to `last`, the last line open, as the UTF-8 texts have them.
inline std::string report_text(int level, int first, int last) {
  const std::string percent = std::to_string(level) + "%";
  return "상태이상 지속시간 감소율: " + percent + "\n" +
         "상태이상 지속시간: " + std::to_string(100 - level) + "%\n" +
         percent + "의 감소율을 가지기 위해선 " + std::to_string(first) + "~" + std::to_string(last) +
         "의 내성 수치가 필요합니다.\n" +
         "적정 상태이상내성 수치:" + std::to_string(first) + ", " + std::to_string(last + 1);
}

// Returns the rate report of resistance value `value`.
inline std::string report_of(int value) {
  const level_run& run = run_of(value);
  return report_text(run.level, run.first, run.last);
}

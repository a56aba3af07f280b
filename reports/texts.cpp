// Written once in UTF-8 and compiled once for each encoding of encodings.def:
// RESIST_TEXT_SET names the set that this copy defines, texts_utf8, texts_cp949.
#include "reports/texts.hpp"

constinit const report_texts RESIST_TEXT_SET::report{
    .reduction_rate = "상태이상 지속시간 감소율: %d%c\n",
    .remaining_duration = "상태이상 지속시간: %d%c\n",
    .needed_range = "%d%c의 감소율을 가지기 위해선 %d~%d의 내성 수치가 필요합니다.\n",
    .suitable_values = "적정 상태이상내성 수치:%d, %d",

    // The blanks fill the first column to ten characters for one-, two- and
    // three-digit change points.
    .table_heading = "\n변화기점 상태이상 지속시간 감소율",
    .table_row_one_digit = "%d         %d%c\n",
    .table_row_two_digits = "%d        %d%c\n",
    .table_row_three_digits = "%d       %d%c\n",
    .table_last_row = "500       76%c\n\n",
};

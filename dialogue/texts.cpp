// Written once in UTF-8 and compiled once for each encoding of encodings.def:
// RESIST_TEXT_SET names the set that this copy defines, texts_utf8, texts_cp949.
#include "dialogue/texts.hpp"

constinit const dialogue_texts RESIST_TEXT_SET::dialogue{
    .intro_first =
        "상태이상내성 표를 보기 위해선 '0'을,\n"
        "상태이상 지속시간 감소율을 알기 위해선 그에 맞는 상태이상 내성 값을 입력하세요",
    .intro_second = "다시 시작하기 위해선 '추가 상태이상내성 수치:'에 '0'을 입력하세요",

    .base_prompt = "상태이상내성 수치:",
    .additional_prompt = "추가 상태이상내성 수치:",
    .out_of_range = "상태이상 내성은 음수거나 500 초과일 수 없습니다",
    .not_an_integer = "상태이상 내성은 정수여야 합니다",

    .sum_line = "상태이상 수치:%d\n",
    .decrease_line = "\n기존대비 상태이상 지속시간 감소율:%.2f%c\n",
    .increase_line = "\n기존대비 상태이상 지속시간 증가율:%.2f%c\n",

    .report = RESIST_TEXT_SET::report,
};

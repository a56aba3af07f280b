# The calculator's dialogue in awk, the yardstick the benchmark times the
# programs against: the same texts in UTF-8, the same formatted writes, for
# input of whole numbers and other tokens apart (as the benchmark's scripts
# are). The change points are worked out once, at the start.
#     mawk -f bench/resist.awk < script.txt
BEGIN {
  # The level of each value; 1e-9 keeps 10 and 100, whose logarithms are
  # whole, from falling a level (no other value comes within 0.001 of one).
  for (v = 1; v <= 518; v++) level[v] = int(28 * log(v) / log(10) + 1 + 1e-9)
  # first[l]: the first value whose level is at least l.
  first[0] = 0
  l = 1
  for (v = 1; v <= 518; v++) for (; l <= level[v]; l++) first[l] = v
  printf "상태이상내성 표를 보기 위해선 '0'을,\n상태이상 지속시간 감소율을 알기 위해선 그에 맞는 상태이상 내성 값을 입력하세요\n"
  printf "다시 시작하기 위해선 '추가 상태이상내성 수치:'에 '0'을 입력하세요\n\n"
  printf "상태이상내성 수치:"
  base = 1
}

function report(red) {
  printf "상태이상 지속시간 감소율: %d%c\n", red, 37
  printf "상태이상 지속시간: %d%c\n", 100 - red, 37
  printf "%d%c의 감소율을 가지기 위해선 %d~%d의 내성 수치가 필요합니다.\n", red, 37, first[red], first[red + 1] - 1
  printf "적정 상태이상내성 수치:%d, %d", first[red], first[red + 1]
}

function table(k) {
  printf "\n변화기점 상태이상 지속시간 감소율\n"
  for (k = 1; k <= 9; k++) printf "%d         %d%c\n", k, level[k], 37
  for (k = 29; k <= 56; k++) printf "%d        %d%c\n", first[k], k, 37
  for (k = 57; k <= 76; k++) printf "%d       %d%c\n", first[k], k, 37
  printf "500       76%c\n\n", 37
}

# The relative change with two decimals, an exact half rounded away from zero
# (no other result comes within 0.00005 of a half).
function change(ori, plus, r) {
  r = 100 * (plus - ori) / (100 - ori)
  if (plus < ori) printf "\n기존대비 상태이상 지속시간 증가율:%.2f%c\n", -r + 1e-9, 37
  else printf "\n기존대비 상태이상 지속시간 감소율:%.2f%c\n", r + 1e-9, 37
}

{
  for (f = 1; f <= NF; f++) {
    if ($f !~ /^[-+]?[0-9]+$/) {
      printf "상태이상 내성은 정수여야 합니다\n"
      prompt()
      next
    }
    n = $f + 0
    if (base) {
      if (n < 0 || n > 500) printf "상태이상 내성은 음수거나 500 초과일 수 없습니다\n"
      else if (n == 0) table()
      else {
        value = n
        red = level[n]
        report(red)
        base = 0
      }
    } else if (n == 0) {
      printf "\n"
      base = 1
    } else if (value + n < 0 || value + n > 500) {
      printf "상태이상 내성은 음수거나 500 초과일 수 없습니다\n"
    } else {
      value += n
      printf "상태이상 수치:%d\n", value
      report(level[value] + 0)
      change(red, level[value] + 0)
      red = level[value] + 0
    }
    prompt()
  }
}

function prompt() {
  if (base) printf "상태이상내성 수치:"
  else printf "\n\n추가 상태이상내성 수치:"
}

"""What the calculator writes, known independently of its code: the texts as the
program's users read them (texts.json), the reduction curve worked out from
exact arithmetic, and a small model of the dialogue, for inputs too long to
write out by hand.

    python3 expected.py header OUTPUT
        writes the texts and the curve as a C++ header, for the unit tests
"""

import json
import os
import re
import sys
from fractions import Fraction

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "texts.json"), encoding="utf-8") as _file:
    TEXTS = json.load(_file)
del TEXTS["about"]

# The values that the dialogue accepts.
LOWEST, HIGHEST = 0, 500


def level_of(value):
    """The exact integer part of 28 * log10(value) + 1: the number of digits of
    value ** 28, since 10 ** k <= value ** 28 < 10 ** (k + 1) has k + 1 of them."""
    return len(str(value ** 28))


def _runs():
    """Every level up to 80 (77 is the one above those of the accepted values;
    the inverse search is tested a few beyond) as (level, its change point, its
    last value)."""
    runs = []
    value = 1
    while level_of(value) <= 80:
        level = level_of(value)
        if runs and runs[-1][0] == level:
            runs[-1][2] = value
        else:
            runs.append([level, value, value])
        value += 1
    return [tuple(run) for run in runs]


CURVE = _runs()
LEVEL = {value: level for level, first, last in CURVE for value in range(first, last + 1)}
RUN = {level: (first, last) for level, first, last in CURVE} | {0: (0, 0)}

INTRO = TEXTS["intro"] + "\n\n"
BASE = TEXTS["base_prompt"]
ADD = "\n\n" + TEXTS["additional_prompt"]
RANGE = TEXTS["out_of_range"] + "\n"
NOT_INTEGER = TEXTS["not_an_integer"] + "\n"

TABLE = ("\n" + TEXTS["table_heading"] + "\n"
         + "".join(TEXTS["table_row"].format(value=first, level=level) + "\n"
                   for level, first, _ in CURVE if first <= HIGHEST)
         + TEXTS["table_row"].format(value=HIGHEST, level=LEVEL[HIGHEST]) + "\n\n")


def report(level, first=None, last=None):
    """The rate report of a level; its last line is open."""
    if first is None:
        first, last = RUN[level]
    return TEXTS["report"].format(level=level, remaining=100 - level, first=first, last=last, next=last + 1)


def sum_line(value):
    return TEXTS["sum_line"].format(value=value) + "\n"


def decrease(change):
    return "\n" + TEXTS["decrease"].format(change=change) + "\n"


def increase(change):
    return "\n" + TEXTS["increase"].format(change=change) + "\n"


# The worked dialogue: 100, 10, -30, 0 and 0, as a pipe delivers them (no echo).
WORKED_INPUT = b"100\n10\n-30\n0\n0\n"
WORKED_OUTPUT = (
    INTRO + BASE + report(57, 100, 108)
    + ADD + sum_line(110) + report(58, 109, 117) + decrease("2.33")
    + ADD + sum_line(80) + report(54, 79, 84) + increase("9.52")
    + ADD + "\n"
    + BASE + TABLE
    + BASE
)


# Entries a person might type, each with the answer that follows it up to the
# next prompt, from the first prompt on.
CONVERSATION = [
    ("100", report(57, 100, 108) + ADD),
    ("10", sum_line(110) + report(58, 109, 117) + decrease("2.33") + ADD),
    ("-30", sum_line(80) + report(54, 79, 84) + increase("9.52") + ADD),
    ("abc", NOT_INTEGER + ADD),
    ("가나다", NOT_INTEGER + ADD),
    ("0", "\n" + BASE),
    ("0", TABLE + BASE),
    ("601", RANGE + BASE),
    ("500", report(76, 478, 517) + ADD),
]


def change_line(ori, plus):
    """The relative change from level ori to plus, exact, halves away from zero."""
    exact = Fraction(100 * (plus - ori), 100 - ori)
    hundredths = int(abs(exact) * 100 + Fraction(1, 2))
    text = f"{hundredths // 100}.{hundredths % 100:02d}"
    return increase(text) if plus < ori else decrease(text)


_SPACE = re.compile(rb"[ \t\n\v\f\r]*")
_NUMBER = re.compile(rb"([+-]?)0*([0-9]+)")
BAD = object()


def entries(data):
    """The entries that data holds, read as "%d" reads them: numbers, or BAD for a
    token with no digit, whose line is dropped."""
    at = 0
    while True:
        at = _SPACE.match(data, at).end()
        if at == len(data):
            return
        number = _NUMBER.match(data, at)
        if number:
            digits = number.group(2)
            # Any number this long is far out of range; int() would take ages.
            magnitude = int(digits) if len(digits) < 16 else 10**16
            yield -magnitude if number.group(1) == b"-" else magnitude
            at = number.end()
        else:
            line_end = data.find(b"\n", at)
            at = len(data) if line_end < 0 else line_end + 1
            yield BAD


def dialogue(data):
    """Everything the calculator writes when data is its whole input."""
    out = [INTRO]
    base, endure, reduce = True, 0, 0
    read = entries(data)
    while True:
        out.append(BASE if base else ADD)
        entry = next(read, None)
        if entry is None:
            return "".join(out)
        if entry is BAD:
            out.append(NOT_INTEGER)
        elif base:
            if not 0 <= entry <= 500:
                out.append(RANGE)
            elif entry == 0:
                out.append(TABLE)
            else:
                endure, reduce, base = entry, LEVEL[entry], False
                out.append(report(reduce))
        elif entry == 0:
            out.append("\n")
            base = True
        elif not 0 <= endure + entry <= 500:
            out.append(RANGE)
        else:
            total = endure + entry
            level = LEVEL.get(total, 0)
            out.append(sum_line(total) + report(level) + change_line(reduce, level))
            endure, reduce = total, level


def _literal(text, encoding):
    """A C++ string literal of text's bytes in encoding: UTF-8 as it reads, any
    other with octal escapes, which end after three digits whatever follows."""
    if encoding == "utf-8":
        return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '\\"' else f"\\{b:03o}"
                         for b in text.encode(encoding)) + '"'


def header():
    """The texts and the curve as a C++ header."""
    runs = ",\n".join(f"    {{{level}, {first}, {last}}}" for level, first, last in CURVE)
    sets = []
    for name, encoding in (("utf8", "utf-8"), ("cp949", "cp949")):
        texts = "\n".join(f"inline constexpr std::string_view {key} = {_literal(text, encoding)};"
                          for key, text in TEXTS.items())
        sets.append(f"namespace {name} {{\n{texts}\n}}  // namespace {name}\n")
    return f"""// Made by tests/support/expected.py from tests/support/texts.json: the texts
// (in UTF-8 and in CP949) and the curve as the tests know them apart from the code.
#pragma once

#include <string_view>

namespace expected {{

struct level_run {{
  int level, first, last;
}};

// Every level up to 80, with its change point and its last value.
inline constexpr level_run curve[] = {{
{runs},
}};

// The values that the dialogue accepts.
inline constexpr int lowest_value = {LOWEST};
inline constexpr int highest_value = {HIGHEST};

// Each text as texts.json has it: {{name}} a number filled in, {{name:<10}} one
// filled with blanks to ten characters.
{"".join(sets)}
}}  // namespace expected
"""


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "header":
        sys.exit(__doc__)
    # Ninja makes the output's folder, Make does not.
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.write(header())

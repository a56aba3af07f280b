"""Checks that a command's output ends with the calculator's whole dialogue for
the input typed, in the program's encoding, every byte: what the build printed
before the program started is left out, from the dialogue's first line on.

    python3 same_dialogue.py OUTPUT TYPED ENCODING
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from expected import INTRO, dialogue  # noqa: E402
from output import difference  # noqa: E402


def main(path, typed, encoding):
    with open(path, "rb") as file:
        written = file.read()
    expected = dialogue(typed.encode()).encode(encoding)
    start = written.rfind(INTRO.encode(encoding))
    if start < 0:
        tail = written[-2000:].decode(encoding, "backslashreplace")
        sys.exit(f"{path}: the calculator's first line never came; the output ends with:\n{tail}")
    found = difference(written[start:], expected, encoding)
    if found is not None:
        sys.exit(f"{path}, the calculator's output fed {typed!r}: {found}")
    print(f"The calculator's {len(expected):,} bytes, fed {typed!r}, are as expected")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])

"""Writes a dialogue of 100,000 entries, the mix a script would send, for timing
the built program as a whole process: python3 bench/script.py > /tmp/script.txt"""

import random
import sys

draw = random.Random(7)
lines = ["100"]
while len(lines) < 100_000:
    p = draw.randrange(100)
    if p < 85:
        lines.append(str(draw.randint(-60, 60)))
    elif p < 93:
        lines += ["0", str(draw.randint(1, 500))]
    elif p < 94:
        lines += ["0", "0", str(draw.randint(1, 500))]
    elif p < 98:
        lines.append(str(draw.randint(601, 1100)))
    else:
        lines.append("x")
sys.stdout.write("\n".join(lines[:100_000]) + "\n")

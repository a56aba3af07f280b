"""Writes a dialogue of COUNT entries (100,000 unless given), the mix a script
would send, for timing the built program as a whole process:
python3 bench/script.py [COUNT] > /tmp/script.txt"""

import random
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
draw = random.Random(7)
lines = ["100"]
while len(lines) < count:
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
sys.stdout.write("\n".join(lines[:count]) + "\n")

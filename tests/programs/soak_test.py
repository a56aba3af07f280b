"""Long and hostile input through a pipe: each run must end by itself with status
0, write exactly what the model of the dialogue expects, and stay small.

RESIST_UTF8 names the program and PEAK_MEMORY the launcher that measures its peak
memory. RESIST_SANITIZED, if set, waives the memory bound (the sanitizers'
shadow memory is not the program's).
"""

import os
import random
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import expected
from output import assert_output

PROGRAM = os.environ["RESIST_UTF8"]
PEAK_MEMORY = os.environ["PEAK_MEMORY"]
SANITIZED = bool(os.environ.get("RESIST_SANITIZED"))
PEAK_MEMORY_BOUND = 16 * 1024 * 1024
MB = 1000 * 1000


def run(data, seconds=120):
    """Runs the program on data; returns its output, exit code and peak memory in bytes."""
    with tempfile.NamedTemporaryFile("r") as peak_file:
        # A group of its own, so that a hung program goes with its launcher.
        child = subprocess.Popen([PEAK_MEMORY, peak_file.name, PROGRAM], start_new_session=True,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        killer = threading.Timer(seconds, os.killpg, args=(child.pid, signal.SIGKILL))
        killer.start()
        feeder = threading.Thread(target=feed, args=(child.stdin, data))
        feeder.start()
        chunks = []
        while chunk := os.read(child.stdout.fileno(), 1 << 20):
            chunks.append(chunk)
        code = child.wait()
        killer.cancel()
        feeder.join()
        child.stdout.close()
        return b"".join(chunks), code, int(peak_file.read())


def feed(pipe, data):
    """Writes data to the pipe in blocks, then closes it; a reader that left is fine."""
    view = memoryview(data)
    try:
        for at in range(0, len(view), 1 << 20):
            pipe.write(view[at:at + (1 << 20)])
    except BrokenPipeError:
        pass
    finally:
        pipe.close()


class soak(unittest.TestCase):
    def check(self, data):
        started = time.monotonic()
        out, code, peak = run(data)
        print(f"  {len(data)} bytes in: {len(out)} bytes out, peak memory {peak / 2**20:.1f} MiB, "
              f"{time.monotonic() - started:.2f} s", flush=True)
        self.assertEqual(code, 0)
        assert_output(self, out, expected.dialogue(data).encode("utf-8"), "utf-8", data)
        if not SANITIZED:
            self.assertLess(peak, PEAK_MEMORY_BOUND)

    def test_the_model_writes_the_worked_dialogue(self):
        assert_output(self, expected.dialogue(expected.WORKED_INPUT), expected.WORKED_OUTPUT,
                      typed=expected.WORKED_INPUT, what="the model")

    def test_a_200_mb_line_of_letters(self):
        self.check(b"100\n" + b"x" * (200 * MB) + b"\n10\n")

    def test_a_200_mb_number(self):
        self.check(b"100\n1" + b"0" * (200 * MB) + b"\n-5\n" + b"0" * (200 * MB) + b"7\n")

    def test_50_mb_of_random_bytes(self):
        self.check(random.Random(7).randbytes(50 * MB))

    def test_a_million_numbers_on_one_line(self):
        draw = random.Random(11)
        amounts = (str(draw.randint(-1000, 1000)) for _ in range(1_000_000))
        self.check(b"100 " + " ".join(amounts).encode("ascii"))

    def test_input_that_ends_anywhere(self):
        for data in [b"", b"1", b"-", b"+", b"12", b"100\n", b"100\n1", b"100\n-", b"100\n0",
                     b"100\n0\n0", b"100 x", b"100\n10\n10\n-", b"601", b"100\n1000",
                     b"\n\n\n", b"x", b"100\n\x00"]:
            with self.subTest(data=data):
                self.check(data)


if __name__ == "__main__":
    unittest.main()

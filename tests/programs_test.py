"""The built programs, every byte they write, through pipes and a pseudo-terminal.

RESIST and RESIST_UTF8 name the two programs; RESIST_EMULATOR, if set, is the
command that runs them (wine for the Windows build), and RESIST_LINE_END is what
each line feed becomes on the way out (CR LF there). The expected texts are
written in UTF-8 and encoded by Python's own codecs, so together these suites
check the CP949 bytes of every text the program has.
"""

import os
import select
import shlex
import subprocess
import sys
import time
import unittest

from expected import (ADD, BASE, INTRO, NOT_INTEGER, RANGE, TABLE, WORKED_INPUT, WORKED_OUTPUT, decrease,
                      increase, report, sum_line)

EMULATOR = shlex.split(os.environ.get("RESIST_EMULATOR", ""))
LINE_END = os.environ.get("RESIST_LINE_END", "\n").encode("ascii").decode("unicode_escape")
PROGRAMS = {"cp949": os.environ["RESIST"], "utf-8": os.environ["RESIST_UTF8"]}

def encoded(text, encoding):
    return text.replace("\n", LINE_END).encode(encoding)


def run(program, data, args=()):
    """Runs a program with data as its whole standard input."""
    return subprocess.run(EMULATOR + [program, *args], input=data, capture_output=True, timeout=60)


class worked_dialogue(unittest.TestCase):
    def test_writes_every_byte_of_the_worked_dialogue(self):
        for encoding, program in PROGRAMS.items():
            with self.subTest(encoding):
                done = run(program, WORKED_INPUT)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stdout, encoded(WORKED_OUTPUT, encoding))

    def test_counts_of_the_cp949_dialogue(self):
        self.assertEqual(WORKED_OUTPUT.count("\n"), 87)
        self.assertEqual(len(TABLE.encode("cp949")), 846)
        self.assertEqual(TABLE.count("\n"), 61)

    def test_ignores_command_line_arguments(self):
        done = run(PROGRAMS["cp949"], WORKED_INPUT, args=["0", "--help", "-v", "500"])
        self.assertEqual(done.stdout, encoded(WORKED_OUTPUT, "cp949"))


class texts(unittest.TestCase):
    """With the worked dialogue, this covers every text both programs write."""

    def test_writes_the_messages_for_bad_input_and_values_out_of_range(self):
        typed = b"abc\n601\n-1\n480\n30\n+10\n-"
        written = (INTRO
                   + BASE + NOT_INTEGER
                   + BASE + RANGE
                   + BASE + RANGE
                   + BASE + report(76, 478, 517)
                   + ADD + RANGE
                   + ADD + sum_line(490) + report(76, 478, 517) + decrease("0.00")
                   + ADD + NOT_INTEGER
                   + ADD)
        for encoding, program in PROGRAMS.items():
            with self.subTest(encoding):
                done = run(program, typed)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stdout, encoded(written, encoding))


class decisions(unittest.TestCase):
    def test_a_sum_of_0_is_resistance_0_and_halves_round_away_from_zero(self):
        done = run(PROGRAMS["cp949"], b"100 -100 248 21 0 248 -247 0 18 -15")
        self.assertEqual(done.stdout, encoded(
            INTRO + BASE + report(57, 100, 108)
            + ADD + sum_line(0) + report(0, 0, 0) + increase("132.56")
            + ADD + sum_line(248) + report(68, 248, 268) + decrease("68.00")
            + ADD + sum_line(269) + report(69, 269, 291) + decrease("3.13")
            + ADD + "\n"
            + BASE + report(68, 248, 268)
            + ADD + sum_line(1) + report(1, 1, 1) + increase("209.38")
            + ADD + "\n"
            + BASE + report(36, 18, 19)
            + ADD + sum_line(3) + report(14, 3, 3) + increase("34.38")
            + ADD, "cp949"))

    def test_an_amount_beyond_32_bits_leaves_the_value_as_it_was(self):
        done = run(PROGRAMS["utf-8"], b"500 99999999999 2147483648 -4294967296 -1")
        self.assertEqual(done.stdout, encoded(
            INTRO + BASE + report(76, 478, 517)
            + ADD + RANGE + ADD + RANGE + ADD + RANGE
            + ADD + sum_line(499) + report(76, 478, 517) + decrease("0.00")
            + ADD, "utf-8"))

    def test_a_failed_read_ends_the_program(self):
        # A folder opened as standard input: the read fails at once.
        folder = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        try:
            done = subprocess.run(EMULATOR + [PROGRAMS["utf-8"]], stdin=folder, capture_output=True,
                                  timeout=60)
        finally:
            os.close(folder)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, encoded(INTRO + BASE, "utf-8"))


def read_until(stream, suffix, seconds):
    """Reads from a pipe or terminal until what came ends with suffix."""
    got = b""
    deadline = time.monotonic() + seconds
    while not got.endswith(suffix):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise AssertionError(f"no {suffix!r} within {seconds} s; got {got!r}")
        chunk = os.read(stream, 65536)
        if not chunk:
            raise AssertionError(f"output ended before {suffix!r}; got {got!r}")
        got += chunk
    return got


# Entries a person might type, each with the prompt that follows its answer and
# the answer itself, from the first prompt on.
CONVERSATION = [
    ("100", ADD, report(57, 100, 108) + ADD),
    ("10", ADD, sum_line(110) + report(58, 109, 117) + decrease("2.33") + ADD),
    ("-30", ADD, sum_line(80) + report(54, 79, 84) + increase("9.52") + ADD),
    ("abc", ADD, NOT_INTEGER + ADD),
    ("0", BASE, "\n" + BASE),
    ("0", BASE, TABLE + BASE),
    ("601", BASE, RANGE + BASE),
    ("500", ADD, report(76, 478, 517) + ADD),
]
# Slower than this, a person would notice; Wine starts and answers more slowly.
ANSWER_BOUND = 2.0 if EMULATOR else 0.25


class interaction(unittest.TestCase):
    def converse(self, send, receive, typed_echo):
        """Types each entry once its prompt is there; returns the slowest answer."""
        slowest = 0.0
        for typed, prompt, answer in CONVERSATION:
            started = time.monotonic()
            send(typed)
            seen = receive(prompt.lstrip("\n"), answer)
            slowest = max(slowest, time.monotonic() - started)
            self.assertEqual(seen, typed_echo(typed) + answer)
        self.assertLess(slowest, ANSWER_BOUND)
        return slowest

    def test_each_answer_reaches_a_pipe_before_the_program_waits(self):
        with subprocess.Popen(EMULATOR + [PROGRAMS["utf-8"]], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE) as child:
            try:
                out = child.stdout.fileno()
                self.assertEqual(read_until(out, encoded(BASE, "utf-8"), 30),
                                 encoded(INTRO + BASE, "utf-8"))

                def send(typed):
                    child.stdin.write(typed.encode("ascii") + b"\n")
                    child.stdin.flush()

                def receive(prompt, answer):
                    return read_until(out, encoded(prompt, "utf-8"), 5).decode("utf-8").replace(LINE_END, "\n")

                slowest = self.converse(send, receive, lambda typed: "")
                print(f"slowest answer through pipes: {slowest * 1000:.1f} ms", file=sys.stderr)
                child.stdin.close()
                self.assertEqual(child.wait(timeout=5), 0)
                self.assertEqual(child.stdout.read(), b"", "nothing more is written to a pipe")
            finally:
                child.kill()

    @unittest.skipIf(EMULATOR, "the pseudo-terminal is a Unix one")
    def test_a_person_at_a_terminal_sees_each_answer_and_ends_with_ctrl_d(self):
        import pty
        master, slave = pty.openpty()
        child = subprocess.Popen([PROGRAMS["utf-8"]], stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        try:
            def screen(text):
                return text.replace("\n", "\r\n").encode("utf-8")

            self.assertEqual(read_until(master, screen(BASE), 5), screen(INTRO + BASE))

            def send(typed):
                os.write(master, typed.encode("ascii") + b"\r")  # Enter, as a terminal sends it

            def receive(prompt, answer):
                return read_until(master, screen(prompt), 5).decode("utf-8").replace("\r\n", "\n")

            slowest = self.converse(send, receive, lambda typed: typed + "\n")
            print(f"slowest answer at a terminal: {slowest * 1000:.1f} ms", file=sys.stderr)
            os.write(master, b"\x04")  # Ctrl-D at the prompt
            ended = time.monotonic()
            self.assertEqual(read_until(master, b"\r\n", 1), b"\r\n")
            self.assertEqual(child.wait(timeout=1), 0)
            self.assertLess(time.monotonic() - ended, 1.0)
        finally:
            child.kill()
            child.wait()
            os.close(master)


if __name__ == "__main__":
    unittest.main()

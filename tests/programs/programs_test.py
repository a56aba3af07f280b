"""The built programs, every byte they write, through pipes and a pseudo-terminal.

The programs are those that built.py names. The expected texts are written in
UTF-8 and encoded by Python's own codecs, so together these suites check the
CP949 bytes of every text the program has.
"""

import contextlib
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from built import EMULATOR, LINE_END, PROGRAMS, TARGET, encoded
from expected import (ADD, BASE, CONVERSATION, INTRO, NOT_INTEGER, RANGE, TABLE, WORKED_INPUT, WORKED_OUTPUT,
                      decrease, dialogue, increase, report, sum_line)
from output import assert_output, read_until

SANITIZED = bool(os.environ.get("RESIST_SANITIZED"))


def run(program, data, args=(), env=None):
    """Runs a program with data as its whole standard input."""
    return subprocess.run(EMULATOR + [program, *args], input=data, capture_output=True, timeout=60, env=env)


def assert_writes(test, program, typed, written, args=(), env=None):
    """Asserts that program, fed typed, writes the text written in its own
    encoding and ends with status 0."""
    encoding = next(own for own, path in PROGRAMS.items() if path == program)
    done = run(program, typed, args, env)
    assert_output(test, done.stdout, encoded(written, encoding), encoding, typed, os.path.basename(program))
    test.assertEqual(done.returncode, 0, done.stderr)


def assert_both_write(test, typed, written, env=None):
    """Asserts that each program, fed typed, writes written in its own encoding
    and ends with status 0."""
    for encoding, program in PROGRAMS.items():
        with test.subTest(program=encoding):
            assert_writes(test, program, typed, written, env=env)


class worked_dialogue(unittest.TestCase):
    def test_writes_every_byte_of_the_worked_dialogue(self):
        assert_both_write(self, WORKED_INPUT, WORKED_OUTPUT)

    def test_expects_87_line_feeds_and_a_table_of_846_cp949_bytes(self):
        # Counts known apart from the tests' own texts, which the programs write
        # exactly: the dialogue's line feeds, and the table's line feeds and bytes.
        self.assertEqual(WORKED_OUTPUT.count("\n"), 87, "line feeds in the worked dialogue")
        self.assertEqual(TABLE.count("\n"), 61, "line feeds in the table")
        self.assertEqual(len(TABLE.encode("cp949")), 846, "CP949 bytes in the table")

    def test_ignores_command_line_arguments(self):
        assert_writes(self, PROGRAMS["cp949"], WORKED_INPUT, WORKED_OUTPUT, args=["0", "--help", "-v", "500"])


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
        assert_both_write(self, typed, written)


class decisions(unittest.TestCase):
    def test_a_sum_of_0_is_resistance_0_and_halves_round_away_from_zero(self):
        assert_writes(self, PROGRAMS["cp949"], b"100 -100 248 21 0 248 -247 0 18 -15",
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
                      + ADD)

    def test_an_amount_beyond_32_bits_leaves_the_value_as_it_was(self):
        assert_writes(self, PROGRAMS["utf-8"], b"500 99999999999 2147483648 -4294967296 -1",
                      INTRO + BASE + report(76, 478, 517)
                      + ADD + RANGE + ADD + RANGE + ADD + RANGE
                      + ADD + sum_line(499) + report(76, 478, 517) + decrease("0.00")
                      + ADD)


def diagnostic(program, what, reason):
    name = os.path.splitext(os.path.basename(program))[0]
    return f"{name}: {what}: {reason}{LINE_END}".encode("ascii")


class failures(unittest.TestCase):
    """A read or write that fails ends the program with a message and status 1."""

    def test_a_folder_as_input_is_a_failed_read(self):
        program = PROGRAMS["utf-8"]
        folder = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        try:
            done = subprocess.run(EMULATOR + [program], stdin=folder, capture_output=True, timeout=60)
        finally:
            os.close(folder)
        self.assertEqual(done.returncode, 1)
        assert_output(self, done.stdout, encoded(INTRO + BASE, "utf-8"), "utf-8", what="the output before the read")
        reason = "Incorrect function" if TARGET == "windows" else "Is a directory"
        self.assertEqual(done.stderr, diagnostic(program, "cannot read the input", reason))

    def test_a_full_device_or_a_closed_output_is_a_failed_write(self):
        # A million entries: the program must stop at the first write, not work through them.
        typed = b"0\n" * 1_000_000
        cases = [("No space left on device", ["sh", "-c", 'exec "$@" >/dev/full', "sh"])]
        if TARGET != "wasm":  # node opens /dev/null in place of a closed standard stream
            cases.append(("Bad file descriptor", ["sh", "-c", 'exec "$@" >&-', "sh"]))
        for encoding, program in PROGRAMS.items():
            for reason, redirect in cases:
                with self.subTest(program=encoding, reason=reason):
                    done = subprocess.run(redirect + EMULATOR + [program], input=typed, capture_output=True,
                                          timeout=30)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr, diagnostic(program, "cannot write the output", reason))

    def test_a_reader_that_has_gone(self):
        program = PROGRAMS["utf-8"]
        with subprocess.Popen(EMULATOR + [program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) as child:
            child.stdout.close()
            try:
                child.stdin.write(b"0\n" * 100_000)
                child.stdin.close()
            except BrokenPipeError:
                pass
            code = child.wait(timeout=30)
            if TARGET != "native":
                # No SIGPIPE on Windows, and node ignores it: the write fails, and says so.
                self.assertEqual(code, 1)
                self.assertEqual(child.stderr.read(), diagnostic(program, "cannot write the output", "Broken pipe"))
            else:
                self.assertEqual(code, -signal.SIGPIPE)
                self.assertEqual(child.stderr.read(), b"")


class streams(unittest.TestCase):
    def test_a_stray_ctrl_z_and_cr_lf_line_ends_are_ordinary_input(self):
        # 0x1A is not an integer (the message), and a bad entry drops its line, CR LF and all.
        typed = b"100\r\n\x1a\r\n10\r\nabc 5\r\n-5\x1a\r\n\x1a7\r\n0\r\n0\r\n"
        assert_both_write(self, typed, dialogue(typed))

    def test_resist_utf8_skips_a_byte_order_mark_at_the_start_and_resist_takes_it_as_bytes(self):
        mark = b"\xef\xbb\xbf"
        utf8_answer = INTRO + BASE + report(57, 100, 108) + ADD + sum_line(110) + report(58, 109, 117) + decrease("2.33")
        cp949_answer = INTRO + BASE + NOT_INTEGER + BASE + report(29, 10, 10)
        for typed, written in [(mark + b"100\n10\n", {"utf-8": utf8_answer + ADD, "cp949": cp949_answer + ADD}),
                               # Only at the very start: elsewhere it is a bad entry for both.
                               (b"100\n" + mark + b"10\n", {"utf-8": dialogue(b"100\n?\n")}),
                               (mark + mark + b"5\n", {"utf-8": dialogue(b"?\n")}),
                               (mark, {"utf-8": INTRO + BASE, "cp949": dialogue(b"?")})]:
            for encoding, text in written.items():
                with self.subTest(typed=typed, program=encoding):
                    assert_writes(self, PROGRAMS[encoding], typed, text)

    def test_an_input_file_far_larger_than_a_read_is_taken_whole(self):
        # A file gives a read as much as it asks for (a pipe, only what it
        # holds): every one of 5,000 dialogues, past many full reads.
        typed = WORKED_INPUT * 5000
        with tempfile.TemporaryFile() as file:
            file.write(typed)
            for encoding, program in PROGRAMS.items():
                with self.subTest(program=encoding):
                    file.seek(0)
                    done = subprocess.run(EMULATOR + [program], stdin=file, capture_output=True, timeout=60)
                    assert_output(self, done.stdout, encoded(dialogue(typed), encoding), encoding, typed,
                                  os.path.basename(program))
                    self.assertEqual(done.returncode, 0, done.stderr)

    @unittest.skipIf(TARGET != "native", "O_NONBLOCK is a POSIX flag")
    def test_a_non_blocking_output_with_a_reader_that_pauses_gets_every_byte(self):
        typed = b"100\n" + b"0\n0\n0\n100\n" * 100  # about 250 kB of tables, far more than a pipe holds
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        expected = dialogue(typed).encode("utf-8")
        with subprocess.Popen(EMULATOR + [PROGRAMS["utf-8"]], stdin=subprocess.PIPE, stdout=write_end) as child:
            os.close(write_end)
            child.stdin.write(typed)
            child.stdin.flush()
            time.sleep(0.5)  # the pipe fills, and the program must wait for room
            # The input stays open, with nothing more in it, until every answer is out.
            got = read_until(read_end, expected, 10)
            child.stdin.close()
            with os.fdopen(read_end, "rb") as out:
                got += out.read()
            self.assertEqual(child.wait(timeout=30), 0)
        assert_output(self, got, expected, "utf-8", typed)


# Slower than this, a person would notice. An emulator (Wine, node) and the
# sanitizers make every answer slower by a factor of their own.
ANSWER_BOUND = 0.25 * (8 if EMULATOR else 1) * (4 if SANITIZED else 1)


class interaction(unittest.TestCase):
    def test_each_answer_reaches_a_pipe_before_the_program_waits(self):
        with subprocess.Popen(EMULATOR + [PROGRAMS["utf-8"]], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE) as child:
            try:
                def receive(text, typed=None, seconds=5):
                    """Asserts that text comes next, every byte of it."""
                    want = encoded(text, "utf-8")
                    got = read_until(child.stdout.fileno(), want, seconds)
                    assert_output(self, got, want, "utf-8", typed, "the answer")

                receive(INTRO + BASE, seconds=30)
                slowest = 0.0
                for typed, answer in CONVERSATION:
                    started = time.monotonic()
                    child.stdin.write(typed.encode("utf-8") + b"\n")
                    child.stdin.flush()
                    receive(answer, typed.encode("utf-8"))
                    slowest = max(slowest, time.monotonic() - started)
                self.assertLess(slowest, ANSWER_BOUND)
                print(f"slowest answer through pipes: {slowest * 1000:.1f} ms", file=sys.stderr)
                child.stdin.close()
                self.assertEqual(child.wait(timeout=5), 0)
                self.assertEqual(child.stdout.read(), b"", "nothing more is written to a pipe")
            finally:
                child.kill()


def locale_environment(**settings):
    """This process's environment with no locale of its own, and then settings."""
    names = ("LANG", "LC_ALL", "LC_CTYPE", "LOCPATH")
    return {name: value for name, value in os.environ.items() if name not in names} | settings


@contextlib.contextmanager
def at_a_terminal(program, environment, terminal_in=True, terminal_out=True, non_blocking=False):
    """Runs program with a new pseudo-terminal as its standard error and as its
    standard input, output or both (a pipe for the other), left non-blocking if
    asked; yields the child and the terminal's other side, and ends the child
    afterwards. Skips the test where no pseudo-terminal can be opened.

    The terminal is a dumb one, which cannot move its cursor: the terminal's own
    line discipline reads and echoes, so that every byte it shows is known. Lines
    edited where the cursor moves are tested on screens (screen_test.py)."""
    import pty
    try:
        master, slave = pty.openpty()
    except OSError as error:
        raise unittest.SkipTest(f"no pseudo-terminal can be opened here: {error}")
    os.set_blocking(slave, not non_blocking)
    child = subprocess.Popen(EMULATOR + [program], env=environment | {"TERM": "dumb"}, stderr=slave,
                             stdin=slave if terminal_in else subprocess.PIPE,
                             stdout=slave if terminal_out else subprocess.PIPE)
    os.close(slave)
    try:
        yield child, master
    finally:
        child.kill()
        child.wait()
        os.close(master)


def shown_at(text, encoding):
    """The bytes a terminal that shows encoding gets for text, each line end as CR LF."""
    return text.replace("\n", "\r\n").encode(encoding)


def talk_at_a_terminal(test, program, environment, encoding, conversation, non_blocking=False):
    """Runs program at a pseudo-terminal that shows encoding, types each entry of
    conversation once its prompt is there, compares every byte shown, the echo of
    the typing included, then ends the input with Ctrl-D. Returns the slowest answer."""
    with at_a_terminal(program, environment, non_blocking=non_blocking) as (child, master):
        def shows(text, typed=None, seconds=5):
            """Asserts that the terminal shows text next, every byte of it."""
            screen = shown_at(text, encoding)
            assert_output(test, read_until(master, screen, seconds), screen, encoding, typed, "the terminal")

        shows(INTRO + BASE)
        slowest = 0.0
        for typed, answer in conversation:
            started = time.monotonic()
            os.write(master, typed.encode(encoding) + b"\r")  # Enter, as a terminal sends it
            shows(typed + "\n" + answer, typed.encode(encoding))
            slowest = max(slowest, time.monotonic() - started)
        os.write(master, b"\x04")  # Ctrl-D at the prompt
        ended = time.monotonic()
        shows("\n", b"\x04", 1)
        test.assertEqual(child.wait(timeout=1), 0)
        test.assertLess(time.monotonic() - ended, 1.0)
        return slowest


def byte_order_option(program):
    """localedef's option for locale files that program's C library reads: a
    locale's files are in its machine's byte order, which an ELF program's
    header names (a big-endian one under qemu-user, say)."""
    with open(program, "rb") as elf:
        header = elf.read(6)
    if header[:4] != b"\x7fELF":
        return []
    return ["--big-endian"] if header[5] == 2 else ["--little-endian"]


def korean_locale_without_a_named_set(folder):
    """Makes a ko_KR locale in EUC-KR whose name names no character set, so that
    only the locale itself can tell it, for the programs' machine, and returns
    its environment; skips the test where that cannot be made."""
    try:
        subprocess.run(["localedef", *byte_order_option(PROGRAMS["utf-8"]), "-i", "ko_KR", "-f", "EUC-KR",
                        os.path.join(folder, "hanguk")], capture_output=True, check=True, timeout=60)
    except (OSError, subprocess.SubprocessError) as error:
        raise unittest.SkipTest(f"localedef cannot make ko_KR in EUC-KR here: {error}")
    return locale_environment(LOCPATH=folder, LANG="hanguk")


# The locales of a terminal, each with the encoding that it shows.
TERMINAL_LOCALES = [
    ("LANG=C.UTF-8", {"LANG": "C.UTF-8"}, "utf-8"),
    ("LANG unset", {}, "utf-8"),
    ("LANG=ko_KR.EUC-KR", {"LANG": "ko_KR.EUC-KR"}, "euc-kr"),
    # LC_ALL before LANG, and an empty one as unset.
    ("LC_ALL=ko_KR.EUC-KR, LANG=C.UTF-8", {"LC_ALL": "ko_KR.EUC-KR", "LANG": "C.UTF-8"}, "euc-kr"),
    ("LC_ALL empty, LANG=ko_KR.EUC-KR", {"LC_ALL": "", "LANG": "ko_KR.EUC-KR"}, "euc-kr"),
]

# Beyond the usual entries: a line of a hundred zeros at base entry, whose answer
# of a hundred tables leaves in several blocks.
ZEROS = 100
LONG_CONVERSATION = CONVERSATION + [("0", "\n" + BASE), (" ".join(["0"] * ZEROS), (TABLE + BASE) * ZEROS)]


@unittest.skipIf(TARGET != "native", "the pseudo-terminal is a Unix one")
class terminals(unittest.TestCase):
    """Either program at a terminal shows the texts in the terminal's encoding."""

    def test_both_programs_show_the_dialogue_in_the_encoding_of_the_terminal(self):
        slowest = 0.0
        for name, settings, encoding in TERMINAL_LOCALES:
            for program in PROGRAMS.values():
                with self.subTest(locale=name, program=os.path.basename(program)):
                    answer = talk_at_a_terminal(self, program, locale_environment(**settings), encoding,
                                                LONG_CONVERSATION)
                    slowest = max(slowest, answer)
        print(f"slowest answer at a terminal: {slowest * 1000:.1f} ms", file=sys.stderr)
        self.assertLess(slowest, ANSWER_BOUND)

    def test_a_terminal_left_non_blocking_by_another_program_is_still_waited_on(self):
        talk_at_a_terminal(self, PROGRAMS["utf-8"], locale_environment(LANG="C.UTF-8"), "utf-8", CONVERSATION,
                           non_blocking=True)

    def test_a_locale_that_is_not_installed_is_taken_at_its_name(self):
        # Made-up names, which no system has: only what they spell can tell the set.
        for locale, own_or_shown in [("qq_QQ.CP949", "cp949"), ("qq_QQ.eucKR", "euc-kr"), ("qq_QQ.UHC", "cp949"),
                                     ("qq_QQ.utf8", "utf-8"), ("qq_QQ.UTF-8@euro", "utf-8"), ("qq_QQ", "utf-8"),
                                     ("qq_QQ.ISO-8859-1", None)]:
            for own, program in PROGRAMS.items():
                with self.subTest(locale=locale, program=os.path.basename(program)):
                    talk_at_a_terminal(self, program, locale_environment(LC_ALL=locale), own_or_shown or own,
                                       CONVERSATION)

    def test_while_it_waits_at_a_non_blocking_terminal_it_takes_no_time(self):
        with at_a_terminal(PROGRAMS["utf-8"], locale_environment(LANG="C.UTF-8"), non_blocking=True) as (child,
                                                                                                       master):
            screen = shown_at(INTRO + BASE, "utf-8")
            assert_output(self, read_until(master, screen, 5), screen, what="the terminal")
            stat = f"/proc/{child.pid}/stat"
            if not os.path.exists(stat):
                self.skipTest("no /proc to read the program's time from")

            def cpu_seconds():
                with open(stat, encoding="ascii") as fields:
                    utime, stime = fields.read().rsplit(")", 1)[1].split()[11:13]
                return (int(utime) + int(stime)) / os.sysconf("SC_CLK_TCK")

            before = cpu_seconds()
            time.sleep(2)
            spent = cpu_seconds() - before
            self.assertLess(spent, 0.1, f"{spent:.2f} s of CPU in 2 s of waiting")

    def test_a_pipe_in_and_a_terminal_out_shows_the_terminals_encoding_and_the_reverse_the_programs(self):
        typed = b"100\n10\n"
        environment = locale_environment(LANG="C.UTF-8")
        for own, program in PROGRAMS.items():
            with self.subTest(program=os.path.basename(program), input="a pipe", output="a terminal"):
                with at_a_terminal(program, environment, terminal_in=False) as (child, master):
                    child.stdin.write(typed)
                    child.stdin.close()
                    # No echo: the terminal shows only what the program writes,
                    # and, the input at its end, a last line end for the shell.
                    shown = shown_at(dialogue(typed) + "\n", "utf-8")
                    assert_output(self, read_until(master, shown, 5), shown, "utf-8", typed, "the terminal")
                    self.assertEqual(child.wait(timeout=5), 0)
            with self.subTest(program=os.path.basename(program), input="a terminal", output="a pipe"):
                with at_a_terminal(program, environment, terminal_out=False) as (child, master):
                    os.write(master, b"100\r10\r\x04")
                    out = child.stdout.read()
                    self.assertEqual(child.wait(timeout=5), 0)
                    assert_output(self, out, dialogue(typed).encode(own), own, typed, "the pipe")

    def test_an_installed_locale_says_its_character_set_where_its_name_does_not(self):
        with tempfile.TemporaryDirectory() as folder:
            environment = korean_locale_without_a_named_set(folder)
            for program in PROGRAMS.values():
                with self.subTest(os.path.basename(program)):
                    talk_at_a_terminal(self, program, environment, "euc-kr", CONVERSATION)


class pipes_under_locales(unittest.TestCase):
    def test_a_pipe_gets_the_programs_own_bytes_under_every_locale(self):
        for name, settings, _ in TERMINAL_LOCALES + [("LC_ALL=ko_KR.CP949", {"LC_ALL": "ko_KR.CP949"}, None)]:
            with self.subTest(locale=name):
                assert_both_write(self, WORKED_INPUT, WORKED_OUTPUT, env=locale_environment(**settings))


if __name__ == "__main__":
    unittest.main()

"""What a person sees: each program runs in a terminal of tmux's, is typed at as
a person types, and its screen (the scrollback included) must be the dialogue as
expected.py has it, each typed line echoed after its prompt.

Both programs run in a UTF-8 terminal, with LANG=C.UTF-8 and with no locale set
at all, and must show the same readable Korean. For the Windows build the .exe
files run under Wine in that same terminal, whose console reports code page 437;
only a terminal gives them a console, so here alone a console faces a pipe or a
file. The programs are those that built.py names.
"""

import itertools
import os
import pathlib
import shlex
import shutil
import subprocess
import tempfile
import unittest

from built import EMULATOR, PROGRAMS, TARGET, encoded
from expected import BASE, CONVERSATION, INTRO, dialogue
from output import assert_output, wait_for

WINDOWS = TARGET == "windows"
# What the program in the pane is started with: a UTF-8 locale, or none.
LOCALES = {"LANG=C.UTF-8": ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8"],
           "no locale": ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"]}
_sessions = itertools.count()


# A screen that cannot become the one expected is taken as final once it has
# stood this long: a console under Wine may draw a line in more than one go.
SETTLED = 2


def lines(text):
    """The screen's lines for text, as capture-pane gives them."""
    return [line.rstrip() for line in text.split("\n")]


def could_become(shown, expected):
    """Whether a screen of the lines shown may yet show expected, as more is written."""
    if len(shown) > len(expected):
        return False
    return not shown or (shown[:-1] == expected[:len(shown) - 1] and expected[len(shown) - 1].startswith(shown[-1]))


def assert_file_gets(test, path, expected, seconds, typed=None, encoding="utf-8"):
    """Asserts that the file at path comes to hold the bytes expected, in time."""
    got = wait_for(path.read_bytes, expected, seconds, expected.startswith)
    assert_output(test, got, expected, encoding, typed, "the file")


class terminal:
    """A program in a tmux pane wide enough that no line of the dialogue wraps."""

    def __init__(self, command):
        self.socket = f"resist-test-{os.getpid()}-{next(_sessions)}"
        self.tmux("new-session", "-d", "-x", "200", "-y", "50", shlex.join(command) + "; sleep 600")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, timeout=30).stdout

    def type(self, typed):
        self.tmux("send-keys", "-l", "--", typed)
        self.tmux("send-keys", "Enter")

    def screen(self):
        shown = lines(self.tmux("capture-pane", "-p", "-J", "-S", "-").decode("utf-8"))
        while shown and not shown[-1]:
            shown.pop()
        return shown

    def assert_shows(self, test, expected, seconds, typed=None):
        """Asserts that the screen comes to show the lines expected, in time."""
        shown = wait_for(self.screen, expected, seconds, lambda got: could_become(got, expected), SETTLED)
        assert_output(test, "\n".join(shown), "\n".join(expected), typed=typed, what="the screen")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


@unittest.skipUnless(shutil.which("tmux"), "tmux, the terminal these tests type at, is not installed")
class screen(unittest.TestCase):
    def test_both_programs_show_the_dialogue_as_typed_in_readable_korean(self):
        for (locale, setting), program in itertools.product(LOCALES.items(), PROGRAMS.values()):
            with self.subTest(locale=locale, program=os.path.basename(program)):
                if WINDOWS and locale == "no locale":
                    # Wine shows its console on the Unix terminal in the locale's
                    # character set: without one, only ASCII.
                    self.skipTest("Wine without a locale shows a console as ASCII")
                term = terminal(setting + EMULATOR + [program])
                self.addCleanup(term.close)
                transcript = INTRO + BASE
                term.assert_shows(self, lines(transcript), 60)
                for typed, answer in CONVERSATION:
                    transcript += typed + "\n" + answer
                    term.type(typed)
                    term.assert_shows(self, lines(transcript), 10, typed.encode("utf-8"))

    def test_a_pipe_in_and_the_terminal_out_leave_the_shell_a_line_of_its_own(self):
        typed = "100\n10\n"
        for program in PROGRAMS.values():
            with self.subTest(program=os.path.basename(program)):
                run = shlex.join(LOCALES["LANG=C.UTF-8"] + EMULATOR + [program])
                term = terminal(["sh", "-c", f"printf {shlex.quote(typed)} | {run}; echo '[ended]'"])
                self.addCleanup(term.close)
                # No echo: only what the program writes, then the shell's line.
                term.assert_shows(self, lines(dialogue(typed.encode("ascii")) + "\n[ended]"), 60,
                                  typed.encode("ascii"))

    def test_the_terminal_in_and_a_file_out_get_the_programs_own_bytes_each_prompt_before_its_read(self):
        for own, program in PROGRAMS.items():
            with self.subTest(program=os.path.basename(program)):
                folder = tempfile.TemporaryDirectory()
                self.addCleanup(folder.cleanup)
                out = pathlib.Path(folder.name, "out")
                out.touch()  # there to be read before the shell opens it
                run = shlex.join(LOCALES["LANG=C.UTF-8"] + EMULATOR + [program])
                term = terminal(["sh", "-c", f"{run} > {shlex.quote(str(out))}; echo '[ended]'"])
                self.addCleanup(term.close)
                written, echoed = INTRO + BASE, []
                assert_file_gets(self, out, encoded(written, own), 60, encoding=own)
                for typed, answer in CONVERSATION:
                    term.type(typed)
                    written += answer
                    echoed.append(typed)
                    assert_file_gets(self, out, encoded(written, own), 10, typed.encode("utf-8"), own)
                # The terminal shows the typing alone.
                term.assert_shows(self, echoed, 10)
                if not WINDOWS:  # Wine's console drops the Ctrl+Z that ends a Windows console's input
                    term.tmux("send-keys", "C-d")
                    term.assert_shows(self, echoed + ["[ended]"], 10, b"\x04")
                    assert_output(self, out.read_bytes(), encoded(written, own), own, what="the file at the end")


if __name__ == "__main__":
    unittest.main()

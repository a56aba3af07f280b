"""What a person sees: each program runs in a terminal of tmux's, is typed at as
a person types, and its screen (the scrollback included) must be the dialogue as
expected.py has it, each typed line echoed after its prompt.

Both programs run in a UTF-8 terminal, with LANG=C.UTF-8 and with no locale set
at all, and must show the same readable Korean. For the Windows build the .exe
files run under Wine in that same terminal, whose console reports code page 437.
RESIST, RESIST_UTF8, RESIST_EMULATOR and RESIST_TARGET are as for programs_test.
"""

import itertools
import os
import shlex
import shutil
import subprocess
import time
import unittest

from expected import BASE, CONVERSATION, INTRO

EMULATOR = shlex.split(os.environ.get("RESIST_EMULATOR", ""))
WINDOWS = os.environ.get("RESIST_TARGET") == "windows"
PROGRAMS = [os.environ["RESIST"], os.environ["RESIST_UTF8"]]
# What the program in the pane is started with: a UTF-8 locale, or none.
LOCALES = {"LANG=C.UTF-8": ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8"],
           "no locale": ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"]}
_sessions = itertools.count()


def lines(text):
    """The screen's lines for text, as capture-pane gives them."""
    return [line.rstrip() for line in text.split("\n")]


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

    def wait_for(self, expected, seconds):
        """Returns the screen once it shows expected, or when the time is up."""
        deadline = time.monotonic() + seconds
        while True:
            shown = self.screen()
            if shown == expected or time.monotonic() > deadline:
                return shown
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


@unittest.skipUnless(shutil.which("tmux"), "tmux, the terminal these tests type at, is not installed")
class screen(unittest.TestCase):
    def test_both_programs_show_the_dialogue_as_typed_in_readable_korean(self):
        for (locale, setting), program in itertools.product(LOCALES.items(), PROGRAMS):
            with self.subTest(locale=locale, program=os.path.basename(program)):
                if WINDOWS and locale == "no locale":
                    # Wine shows its console on the Unix terminal in the locale's
                    # character set: without one, only ASCII.
                    self.skipTest("Wine without a locale shows a console as ASCII")
                term = terminal(setting + EMULATOR + [program])
                self.addCleanup(term.close)
                transcript = INTRO + BASE
                self.assertEqual(term.wait_for(lines(transcript), 60), lines(transcript))
                for typed, answer in CONVERSATION:
                    transcript += typed + "\n" + answer
                    term.type(typed)
                    self.assertEqual(term.wait_for(lines(transcript), 10), lines(transcript),
                                     f"after typing {typed!r}")


if __name__ == "__main__":
    unittest.main()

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
import sys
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
# The keys of line editing, by tmux's names for them (Delete is DC).
KEYS = {"Left", "Right", "Home", "End", "BSpace", "DC", "Up", "Down", "Enter",
        "C-a", "C-e", "C-u", "C-w", "C-d", "C-c", "C-x", "C-z"}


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
    """A program in a tmux pane, by default wide enough that no line of the
    dialogue wraps."""

    def __init__(self, command, width=200):
        self.socket = f"resist-test-{os.getpid()}-{next(_sessions)}"
        self.tmux("new-session", "-d", "-x", str(width), "-y", "50", shlex.join(command) + "; sleep 600")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, timeout=30).stdout

    def type(self, typed):
        self.tmux("send-keys", "-l", "--", typed)
        self.tmux("send-keys", "Enter")

    def press(self, keys):
        """Types keys, each a key that tmux names (KEYS) or a text typed as it stands."""
        for key in keys:
            self.tmux("send-keys", *([key] if key in KEYS else ["-l", "--", key]))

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


# Whether the programs edit lines at a terminal (the build found libedit), and
# why not where they do not.
EDITS_LINES = os.environ.get("RESIST_EDITS_LINES") == "ON"
NO_EDITING = {"windows": "the Windows programs leave line editing to the console",
              "wasm": "the programs for node edit no lines (the page edits its own)"}.get(
    TARGET, "the programs edit no lines: the build found no libedit, or RESIST_LINE_EDITING is OFF")
# Each terminal a line is edited at, with what starts a program there: a UTF-8
# one, one of the C locale (which tmux shows as UTF-8), and one of EUC-KR, which
# luit makes of tmux's UTF-8 one. None of them reads the tester's ~/.editrc.
def _edited_at(lang):
    return ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", f"LANG={lang}", "EDITRC=/dev/null"]


EDITING_TERMINALS = {
    "UTF-8": _edited_at("C.UTF-8"),
    "C": _edited_at("C"),
    "EUC-KR": ["luit", "-encoding", "EUC-KR", "--", *_edited_at("ko_KR.EUC-KR")],
}
# The locale each needs installed, which the line editor reads the typing in.
EDITING_LOCALES = {"UTF-8": "C.UTF-8", "C": "C.UTF-8", "EUC-KR": "ko_KR.EUC-KR"}


def installed(locale_name):
    """Whether the C library has locale_name here."""
    import locale
    try:
        locale.setlocale(locale.LC_CTYPE, locale_name)
        return True
    except locale.Error:
        return False
    finally:
        locale.setlocale(locale.LC_CTYPE, "C")


def screen_of(lines):
    """What a terminal shows once each of lines is entered: the dialogue up to
    each read, then the line as entered and its line end, as today's terminal
    echoes it, and the dialogue up to the next read."""
    shown, before = "", ""
    for count in range(len(lines) + 1):
        written = dialogue("".join(line + "\n" for line in lines[:count]).encode("utf-8"))
        shown += written[len(before):]
        before = written
        if count < len(lines):
            shown += lines[count] + "\n"
    return shown


@unittest.skipUnless(shutil.which("tmux"), "tmux, the terminal these tests type at, is not installed")
@unittest.skipUnless(EDITS_LINES, NO_EDITING)
class editing(unittest.TestCase):
    """At a terminal the line being typed is edited, and the lines entered are
    recalled; the screen after each Enter is what it was without editing."""

    def start(self, name, program, width=200, before=(), after="", first=""):
        """Starts program at the terminal name in a pane width columns wide,
        through the command before (a list), with the shell commands first
        before it and after once it ends; skips where that terminal cannot be
        had here."""
        if name == "EUC-KR" and not shutil.which("luit"):
            self.skipTest("luit, which makes the EUC-KR terminal, is not installed (Debian 13's luit, 12's x11-utils)")
        if not installed(EDITING_LOCALES[name]):
            self.skipTest(f"the locale {EDITING_LOCALES[name]} is not installed (setup/install default makes it)")
        command = shlex.join(EDITING_TERMINALS[name] + list(before) + EMULATOR + [program])
        term = terminal(["sh", "-c", first + command + after], width)
        self.addCleanup(term.close)
        term.assert_shows(self, lines(INTRO + BASE), 60)
        return term

    def enter_each(self, term, steps, entered=()):
        """Presses each step's keys and Enter, and asserts that the screen then
        shows every line entered so far (those `entered` before, then each
        step's line as it stands edited); returns them."""
        entered = list(entered)
        for keys, line in steps:
            term.press(keys + ["Enter"])
            entered.append(line)
            term.assert_shows(self, lines(screen_of(entered)), 10, repr(keys).encode("utf-8"))
        return entered

    def test_the_keys_edit_the_line_being_typed(self):
        steps = [
            (["10", "Left", "0"], "100"),
            (["50", "Home", "1"], "150"),
            (["5", "C-a", "1", "C-e", "0"], "150"),
            (["123", "Left", "Left", "DC"], "13"),
            (["129", "BSpace", "0"], "120"),
            (["3456", "Left", "Left", "C-u", "1"], "156"),  # Ctrl-U erases back to the line's start
            (["-77 4", "C-w", "5"], "-77 5"),  # Ctrl-W erases back to the word's start
            (["12", "Left", "C-d"], "1"),  # Ctrl-D within a line is Delete
            (["Right", "Left", "Home", "End", "BSpace", "DC", "0"], "0"),  # on an empty line nothing to do
        ]
        for name, program in itertools.product(EDITING_TERMINALS, PROGRAMS.values()):
            with self.subTest(terminal=name, program=os.path.basename(program)):
                self.enter_each(self.start(name, program), steps)

    def test_the_arrows_recall_the_lines_entered(self):
        steps = [
            (["100"], "100"),
            (["-30"], "-30"),
            (["10"], "10"),
            (["10"], "10"),
            (["Up"], "10"),  # Up and Enter: the line before again
            (["Up", "Up", "Up"], "100"),  # a line repeated is recalled once
            (["Up", "Up", "Up", "Up", "Down"], "-30"),  # no further than the first, and back down
            (["7", "Up", "Up", "Down", "Down"], "7"),  # the line being typed comes back
            (["Up", "BSpace", "5"], "5"),  # a recalled line is edited
        ]
        for name in EDITING_TERMINALS:
            with self.subTest(terminal=name):
                self.enter_each(self.start(name, PROGRAMS["utf-8"]), steps)

    def test_a_line_wider_than_the_terminal_wraps_under_its_prompt(self):
        digits = "9" * 300
        # Typed, then recalled and edited at both ends and inside, so that the
        # editor redraws it across its rows: each row must start where it did.
        steps = [
            ([digits], digits),
            (["Up", "Home", "1", "End", "2"], "1" + digits + "2"),
            (["Up", "C-a", "Right", "Right", "DC", "-"], "19-" + digits[2:] + "2"),
            (["100"], "100"),
        ]
        for name in EDITING_TERMINALS:
            with self.subTest(terminal=name):
                self.enter_each(self.start(name, PROGRAMS["utf-8"], width=80), steps)

    def test_a_window_resized_while_a_line_is_typed_keeps_the_prompt_and_the_line(self):
        for name in EDITING_TERMINALS:
            with self.subTest(terminal=name):
                term = self.start(name, PROGRAMS["utf-8"], width=80)
                entered = self.enter_each(term, [(["100"], "100")])
                term.press(["12345"])
                # Narrower than the prompt and the line: the line wraps anew.
                term.tmux("resize-window", "-x", "30")
                self.enter_each(term, [(["Left", "9"], "123495")], entered)

    def test_back_from_ctrl_z_the_prompt_and_the_line_are_drawn_again(self):
        # An interactive shell with job control, whose fg brings the program back
        # below the shell's own lines.
        run = shlex.join(EDITING_TERMINALS["UTF-8"] + EMULATOR + [PROGRAMS["utf-8"]])
        term = terminal(["env", "PS1=$ ", "HISTFILE=/dev/null", "bash", "--norc", "--noprofile", "-i"])
        self.addCleanup(term.close)
        term.assert_shows(self, ["$"], 10)  # typed before its prompt, the line would be echoed before it
        term.type(run)
        term.assert_shows(self, [f"$ {run}"] + lines(INTRO + BASE), 60)
        term.press(["12", "C-z"])
        term.type("fg")
        term.press(["3", "Enter"])
        after_fg = lines(screen_of(["123"])[len(INTRO):])

        def since_fg():
            shown = term.screen()
            return shown[shown.index("$ fg") + 2:] if "$ fg" in shown else []

        got = wait_for(since_fg, after_fg, 10, lambda got: could_become(got, after_fg), SETTLED)
        assert_output(self, "\n".join(got), "\n".join(after_fg), typed=b"12 Ctrl-Z fg 3", what="the screen after fg")

    def test_ctrl_d_on_an_empty_line_ends_the_input_as_before(self):
        for name in EDITING_TERMINALS:
            with self.subTest(terminal=name):
                term = self.start(name, PROGRAMS["utf-8"], after="; echo '[ended]'")
                self.enter_each(term, [(["100"], "100")])
                term.press(["12", "C-d", "BSpace", "BSpace", "C-d"])
                term.assert_shows(self, lines(screen_of(["100"]) + "\n[ended]"), 10, b"12 Ctrl-D")

    def test_ctrl_c_ends_the_program_and_leaves_the_terminal_as_it_was(self):
        # A program of Python's runs the calculator as an interactive shell
        # would, Ctrl-C ending it alone, and then, on a line of its own as the
        # shell would have it, says how it ended and whether the terminal's
        # settings are those it had before.
        watch = ("import os, signal, subprocess, sys, termios; before = termios.tcgetattr(0); "
                 "signal.signal(signal.SIGINT, signal.SIG_IGN); "
                 "run = subprocess.run(sys.argv[1:], preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)); "
                 "print('\\n[ended by signal', -run.returncode, 'with the terminal', "
                 "'as it was]' if termios.tcgetattr(0) == before else 'changed]')")
        term = self.start("UTF-8", PROGRAMS["utf-8"], before=[sys.executable, "-c", watch], first="trap '' INT; ")
        term.press(["12", "C-c"])
        term.assert_shows(self, lines(INTRO + BASE + "12\n[ended by signal 2 with the terminal as it was]"), 10,
                          b"12 Ctrl-C")

    def test_a_terminal_left_non_blocking_by_another_program_is_still_waited_on(self):
        leave_non_blocking = [sys.executable, "-c", "import os, sys; os.set_blocking(0, False); "
                              "os.execvp(sys.argv[1], sys.argv[1:])"]
        term = self.start("UTF-8", PROGRAMS["utf-8"], before=leave_non_blocking)
        self.enter_each(term, [(["10", "Left", "0"], "100"), (["Up"], "100")])

    def test_the_users_editrc_binds_keys(self):
        with tempfile.TemporaryDirectory() as folder:
            editrc = pathlib.Path(folder, "editrc")
            editrc.write_text("bind ^X ed-move-to-beg\n", encoding="utf-8")
            term = self.start("UTF-8", PROGRAMS["utf-8"], before=["env", f"EDITRC={editrc}"])
            self.enter_each(term, [(["00", "C-x", "1"], "100")])


if __name__ == "__main__":
    unittest.main()

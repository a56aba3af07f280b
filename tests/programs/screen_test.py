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
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata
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
KEYS = {"Left", "Right", "Home", "End", "BSpace", "DC", "Up", "Down", "Enter", "Escape",
        "C-a", "C-e", "C-k", "C-u", "C-w", "C-d", "C-c", "C-x", "C-z"}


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

    def __init__(self, command, width=200, height=50, history=2000):
        self.socket = f"resist-test-{os.getpid()}-{next(_sessions)}"
        # A pane whose processes have all ended stays, to be looked at.
        self.tmux("start-server", ";", "set-option", "-g", "history-limit", str(history), ";",
                  "set-option", "-g", "remain-on-exit", "on", ";",
                  "new-session", "-d", "-x", str(width), "-y", str(height), shlex.join(command) + "; sleep 600")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, timeout=30).stdout

    def type(self, typed):
        self.tmux("send-keys", "-l", "--", typed)
        self.tmux("send-keys", "Enter")

    def press(self, keys):
        """Types keys, each a key that tmux names (KEYS), bytes sent as they
        stand (as another terminal sends its keys), or a text typed as it
        stands, in parts that tmux takes."""
        for key in keys:
            if isinstance(key, bytes):
                self.tmux("send-keys", "-H", *(f"{byte:02x}" for byte in key))
            elif key in KEYS:
                self.tmux("send-keys", key)
            else:
                for start in range(0, len(key), 4000):
                    self.tmux("send-keys", "-l", "--", key[start:start + 4000])

    def screen(self, rows=False):
        """The screen's lines, the scrollback included; with rows, each row
        of the screen as it stands rather than each line as written."""
        shown = lines(self.tmux("capture-pane", "-p", *([] if rows else ["-J"]), "-S", "-").decode("utf-8"))
        while shown and not shown[-1]:
            shown.pop()
        return shown

    def assert_shows(self, test, expected, seconds, typed=None, rows=False):
        """Asserts that the screen comes to show the lines expected (with
        rows, its rows), in time."""
        while expected and not expected[-1]:  # as screen() has it: a cursor on an empty last row shows nothing
            expected = expected[:-1]
        shown = wait_for(lambda: self.screen(rows), expected, seconds, lambda got: could_become(got, expected),
                         SETTLED)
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



# Whether the programs edit lines at a terminal (the build found terminfo), and
# why not where they do not.
EDITS_LINES = os.environ.get("RESIST_EDITS_LINES") == "ON"
SANITIZED = bool(os.environ.get("RESIST_SANITIZED"))
NO_EDITING = {"windows": "the Windows programs leave line editing to the console",
              "wasm": "the programs for node edit no lines (the page edits its own)"}.get(
    TARGET, "the programs edit no lines: the build found no terminfo, or RESIST_LINE_EDITING is OFF")


# Each terminal a line is edited at, with what starts a program there: a UTF-8
# one, one of the C locale (which tmux shows as UTF-8), and one of EUC-KR, which
# luit makes of tmux's UTF-8 one.
def _edited_at(lang):
    return ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", f"LANG={lang}"]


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


def columns(text):
    """The columns text takes at a terminal: two for each wide character."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def tabs_expanded(text):
    """text as a terminal shows it, each Tab the blanks up to the next stop of eight."""
    shown = []
    for line in text.split("\n"):
        row = ""
        for c in line:
            row += " " * (8 - columns(row) % 8) if c == "\t" else c
        shown.append(row)
    return "\n".join(shown)


def rows_of(text, width):
    """The rows of a screen width columns wide that show text, each line
    wrapped at the margin as a terminal wraps it (a wide character that does
    not fit goes to the next row)."""
    rows = []
    for line in text.split("\n"):
        row, used = "", 0
        for c in line:
            if used + columns(c) > width:
                rows.append(row)
                row, used = "", 0
            row += c
            used += columns(c)
        rows.append(row)
    return [row.rstrip() for row in rows]


def screen_of(lines, typing=None):
    """What a terminal shows once each of lines is entered: the dialogue up to
    each read, then the line as entered and its line end, as the terminal
    echoes it without editing, and the dialogue up to the next read; then the
    line being typed, where one is."""
    shown, before = "", ""
    for count in range(len(lines) + 1):
        written = dialogue("".join(line + "\n" for line in lines[:count]).encode("utf-8"))
        shown += written[len(before):]
        before = written
        if count < len(lines):
            shown += lines[count] + "\n"
    return tabs_expanded(shown + (typing or ""))


@unittest.skipUnless(shutil.which("tmux"), "tmux, the terminal these tests type at, is not installed")
@unittest.skipUnless(EDITS_LINES, NO_EDITING)
class _at_a_terminal(unittest.TestCase):
    """The helpers of the editing tests."""

    def start(self, name, program, width=200, before=(), after="", first="", height=50, history=2000):
        """Starts program at the terminal name in a pane width columns wide,
        through the command before (a list), with the shell commands first
        before it and after once it ends."""
        command = shlex.join(EDITING_TERMINALS[name] + list(before) + EMULATOR + [program])
        term = terminal(["sh", "-c", first + command + after], width, height, history)
        self.addCleanup(term.close)
        term.assert_shows(self, lines(INTRO + BASE), 60)
        return term

    def program_in(self, term):
        """The process id of the calculator running in term's pane."""
        wanted = os.path.basename(PROGRAMS["utf-8"])[:15]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            below = [int(term.tmux("display-message", "-p", "#{pane_pid}"))]
            while below:
                pid = below.pop()
                try:
                    with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                        if comm.read().strip() == wanted:
                            return pid
                    with open(f"/proc/{pid}/task/{pid}/children", encoding="utf-8") as children:
                        below += [int(child) for child in children.read().split()]
                except OSError:
                    pass
            time.sleep(0.1)
        self.fail("the program never started in the pane")

    def enter_each(self, term, steps, entered=(), seconds=10, width=None):
        """Presses each step's keys and Enter, and asserts that the screen then
        shows every line entered so far (those `entered` before, then each
        step's line as it stands edited), with a width each row of the screen;
        returns them."""
        entered = list(entered)
        for keys, line in steps:
            term.press(keys + ["Enter"])
            entered.append(line)
            expected = lines(screen_of(entered)) if width is None else rows_of(screen_of(entered), width)
            term.assert_shows(self, expected, seconds, repr(keys).encode("utf-8"), rows=width is not None)
        return entered


class _editing_cases:
    """At a terminal the line being typed is edited, and the lines entered are
    recalled; the screen after each Enter is what it was without editing. Run
    at each of TERMINALS."""

    TERMINALS = ()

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
        for name, program in itertools.product(self.TERMINALS, PROGRAMS.values()):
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
        for name in self.TERMINALS:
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
        for name in self.TERMINALS:
            with self.subTest(terminal=name):
                self.enter_each(self.start(name, PROGRAMS["utf-8"], width=80), steps)

    def test_a_window_resized_while_a_line_is_typed_keeps_the_prompt_and_the_line(self):
        for name in self.TERMINALS:
            with self.subTest(terminal=name):
                term = self.start(name, PROGRAMS["utf-8"], width=80)
                entered = self.enter_each(term, [(["100"], "100")])
                term.press(["12345"])
                # Narrower than the prompt and the line: the line wraps anew.
                term.tmux("resize-window", "-x", "30")
                self.enter_each(term, [(["Left", "9"], "123495")], entered)

    def test_ctrl_d_on_an_empty_line_ends_the_input_as_before(self):
        for name in self.TERMINALS:
            with self.subTest(terminal=name):
                term = self.start(name, PROGRAMS["utf-8"], after="; echo '[ended]'")
                self.enter_each(term, [(["100"], "100")])
                term.press(["12", "C-d", "BSpace", "BSpace", "C-d"])
                term.assert_shows(self, lines(screen_of(["100"]) + "\n[ended]"), 10, b"12 Ctrl-D")

    def test_korean_is_drawn_where_it_stands_after_every_key(self):
        # Each key, then the screen as the line now stands, before any Enter:
        # a character put before a wide one at the start of the line too.
        steps = [("가나", "가나"), ("Home", "가나"), ("1", "1가나"), ("Right", "1가나"), ("2", "1가2나"),
                 ("BSpace", "1가나"), ("Home", "1가나"), ("DC", "가나"), ("End", "가나"), ("-", "가나-")]
        for name in self.TERMINALS:
            with self.subTest(terminal=name):
                term = self.start(name, PROGRAMS["utf-8"], width=40)
                for key, line in steps:
                    term.press([key])
                    term.assert_shows(self, lines(screen_of([], line)), 10, key.encode("utf-8"))
                self.enter_each(term, [([], "가나-")])


class editing(_editing_cases, _at_a_terminal):
    TERMINALS = ("UTF-8", "C")

    def setUp(self):
        if not installed("C.UTF-8"):
            self.skipTest("the locale C.UTF-8 is not installed")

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
        # As a person would, Ctrl-C once the 12 shows: the terminal drops what
        # is typed but not yet read when it sends the signal.
        term.press(["12"])
        term.assert_shows(self, lines(INTRO + BASE + "12"), 10)
        term.press(["C-c"])
        term.assert_shows(self, lines(INTRO + BASE + "12\n[ended by signal 2 with the terminal as it was]"), 10,
                          b"12 Ctrl-C")

    def test_a_terminal_left_non_blocking_by_another_program_is_still_waited_on(self):
        leave_non_blocking = [sys.executable, "-c", "import os, sys; os.set_blocking(0, False); "
                              "os.execvp(sys.argv[1], sys.argv[1:])"]
        term = self.start("UTF-8", PROGRAMS["utf-8"], before=leave_non_blocking)
        self.enter_each(term, [(["10", "Left", "0"], "100"), (["Up"], "100")])


@unittest.skipUnless(shutil.which("luit"), "luit, which makes the EUC-KR terminal, is not installed (Debian 13's luit, 12's x11-utils)")
@unittest.skipUnless(installed("ko_KR.EUC-KR"), "the locale ko_KR.EUC-KR is not installed (setup/install default makes it)")
class editing_euc_kr(_editing_cases, _at_a_terminal):
    TERMINALS = ("EUC-KR",)


# The bytes of keys as terminals send them (tmux's own names give tmux's).
_XTERM = {
    "Home": b"\x1b[1~", "End": b"\x1b[4~", "Home2": b"\x1b[H", "End2": b"\x1b[F", "Home3": b"\x1bOH",
    "End3": b"\x1bOF", "Delete": b"\x1b[3~", "Ctrl-Left": b"\x1b[1;5D", "Ctrl-Right": b"\x1b[1;5C",
    "Alt-Left": b"\x1b[1;3D", "Shift-Left": b"\x1b[1;2D",
    "idle": [b"\x1b[2~", b"\x1b[5~", b"\x1b[6~", b"\x1b[1;5A", b"\x1b[1;2B", b"\x1bOP", b"\x1bOQ", b"\x1bOR",
             b"\x1bOS", b"\x1b[15~", b"\x1b[17~", b"\x1b[18~", b"\x1b[19~", b"\x1b[20~", b"\x1b[21~",
             b"\x1b[23~", b"\x1b[24~", b"\x1b[1;2P", b"\x1b[15;5~", b"\x1b[Z"],
}
_RXVT = {
    "Home": b"\x1b[7~", "End": b"\x1b[8~", "Delete": b"\x1b[3~", "Ctrl-Left": b"\x1bOd", "Ctrl-Right": b"\x1bOc",
    "Shift-Left": b"\x1b[d",
    "idle": [b"\x1b[2~", b"\x1b[5~", b"\x1b[6~", b"\x1bOa", b"\x1b[a", b"\x1b[11~", b"\x1b[12~", b"\x1b[13~",
             b"\x1b[14~", b"\x1b[15~", b"\x1b[17~", b"\x1b[23~", b"\x1b[24~", b"\x1b[23$", b"\x1b[11^",
             b"\x1b[2^", b"\x1b[5$"],
}
_VT220 = {
    "Home": b"\x1b[1~", "End": b"\x1b[4~", "Delete": b"\x1b[3~",
    "idle": [b"\x1b[2~", b"\x1b[5~", b"\x1b[6~", b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS", b"\x1b[17~",
             b"\x1b[23~", b"\x1b[26~", b"\x1b[28~", b"\x1b[29~", b"\x1b[34~"],
}
_LINUX = {
    "Home": b"\x1b[1~", "End": b"\x1b[4~", "Delete": b"\x1b[3~",
    "idle": [b"\x1b[2~", b"\x1b[5~", b"\x1b[6~", b"\x1b[[A", b"\x1b[[B", b"\x1b[[C", b"\x1b[[D", b"\x1b[[E",
             b"\x1b[17~", b"\x1b[24~", b"\x1b[25~"],
}
# Each TERM, with the keys of the terminals that go by it; a TERM that terminfo
# does not know, as from an emulator's own name over ssh, with xterm's.
TERMINAL_KEYS = {"xterm-256color": _XTERM, "xterm": _XTERM, "rxvt": _RXVT, "vt100": _VT220, "vt220": _VT220,
                 "linux": _LINUX, "screen": _XTERM, "tmux-256color": _XTERM, "no-such-terminal": _XTERM}


class editing_keys(_at_a_terminal):
    """The keys of each kind of terminal move, edit or do nothing; none of
    them puts text in the line."""

    def steps_for(self, keys):
        steps = [(["12", keys["Home"], "3", keys["End"], "4"], "3124"),
                 (["123", keys["Home"], keys["Delete"]], "23"),
                 (["7", *keys["idle"], "8"], "78"),
                 (["1 22 333", b"\x1bb", b"\x1bb", "9"], "1 922 333"),  # Alt-b, Alt-f
                 (["1 22 333", keys["Home"], b"\x1bf", "9"], "19 22 333")]
        if "Home2" in keys:
            steps += [(["12", keys["Home2"], "3", keys["End2"], "4"], "3124"),
                      (["12", keys["Home3"], "3", keys["End3"], "4"], "3124")]
        if "Ctrl-Left" in keys:
            steps += [(["1 22 333", keys["Ctrl-Left"], keys["Ctrl-Left"], "9"], "1 922 333"),
                      (["1 22 333", keys["Home"], keys["Ctrl-Right"], "9"], "19 22 333")]
        if "Alt-Left" in keys:
            steps.append((["1 22", keys["Alt-Left"], "5"], "1 522"))
        steps.append((["12", keys["Shift-Left"], "3"], "132") if "Shift-Left" in keys else (["100"], "100"))
        return steps

    def test_the_keys_of_each_terminal(self):
        for term_name, keys in TERMINAL_KEYS.items():
            with self.subTest(TERM=term_name):
                term = self.start("UTF-8", PROGRAMS["utf-8"], before=["env", f"TERM={term_name}"])
                self.enter_each(term, self.steps_for(keys))


class editing_entries(_at_a_terminal):
    """What the dialogue reads at a terminal is what the screen shows after
    Enter, and what a pipe of those bytes gives."""

    def test_a_tab_is_kept_between_two_entries(self):
        term = self.start("UTF-8", PROGRAMS["utf-8"])
        self.enter_each(term, [(["1\t2"], "1\t2"), (["\t-1 \t 5"], "\t-1 \t 5")])

    def test_a_byte_that_breaks_a_character_is_dropped_alone(self):
        term = self.start("UTF-8", PROGRAMS["utf-8"])
        self.enter_each(term, [([b"\xec123"], "123"), ([b"\xe2\x82"], ""), (["-5"], "-5"),
                               ([b"1\xea\xb0", "2"], "12")])

    def test_esc_and_digits_are_no_count(self):
        term = self.start("UTF-8", PROGRAMS["utf-8"])
        term.press(["55", "Escape"])
        time.sleep(0.5)  # as a person types: Esc alone, then the digits
        self.enter_each(term, [(["100"], "55100"), (["1", b"\x1b1", "0"], "10")])

    def test_a_paste_with_or_without_its_marks_is_entered_as_typed(self):
        term = self.start("UTF-8", PROGRAMS["utf-8"])
        term.press([b"\x1b[200~100\r5\r\x1b[201~"])
        term.assert_shows(self, lines(screen_of(["100", "5"])), 10, b"a paste of 100, 5 with its marks")
        term.press([b"-3\r\t0\r"])
        term.assert_shows(self, lines(screen_of(["100", "5", "-3", "\t0"])), 10, b"a paste of -3, 0")


class editing_long_lines(_at_a_terminal):
    """A line of any length at any size of screen is edited, drawn and read
    whole; one taller than the screen is shown around the cursor."""

    def edit_a_long_line(self, width, height, count, seconds):
        zeros = "0" * count
        term = self.start("UTF-8", PROGRAMS["utf-8"], width=width, height=height, history=count // width + 1000)
        # Edited at both ends, far apart on the screen: the whole line is read
        # (a number 123 after all the zeros), and the screen shows it whole.
        steps = [([zeros + "12", "Home", "+", "End", "3"], "+" + zeros + "123"),
                 (["Up", "Home", "C-k", "-", "1"], "-1")]
        # Row by row: how tmux joins the rows again is its own affair where a
        # wide character left the end of a row empty.
        self.enter_each(term, steps, seconds=seconds, width=width)

    def test_a_line_of_3000_characters_at_40_by_12(self):
        self.edit_a_long_line(40, 12, 3000, 20)

    def test_a_line_of_100000_characters_at_10_by_6_40_by_12_and_80_by_24(self):
        for width, height in [(10, 6), (40, 12), (80, 24)]:
            with self.subTest(size=f"{width}x{height}"):
                self.edit_a_long_line(width, height, 100000, 60)


class editing_in_shells(_at_a_terminal):
    """Under bash and under dash, which leaves the terminal as a stopped program
    left it: two resizes within a line, two Ctrl-Z in a row, each stop with the
    terminal's modes as they were, each fg with the prompt and the line again."""

    SHELLS = {"bash": (["bash", "--norc", "--noprofile", "-i"], "\n[1]+  Stopped                 $R", "$R"),
              "dash": (["dash", "-i"], "[1] + Stopped                    ${R}", "${R}")}

    def test_resizes_and_stops_under_bash_and_dash(self):
        for shell, (command, stopped, resumed) in self.SHELLS.items():
            with self.subTest(shell=shell):
                if not shutil.which(command[0]):
                    self.skipTest(f"{shell} is not installed")
                self.resize_and_stop(command, stopped, resumed)

    def resize_and_stop(self, shell, stopped, resumed):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        modes = os.path.join(folder.name, "modes")
        run = shlex.join(EDITING_TERMINALS["UTF-8"] + EMULATOR + [PROGRAMS["utf-8"]])
        # The shells' words in English, whatever the tester's locale: the program sets its own.
        term = terminal(["env", "-u", "LANGUAGE", "LC_ALL=C", "PS1=$ ", "HISTFILE=/dev/null", f"R={run}", *shell],
                        80, 50)
        self.addCleanup(term.close)
        term.assert_shows(self, ["$"], 10)  # typed before its prompt, the line would be echoed before it
        check = f"stty -g | cmp -s - {modes} && echo '[as it was]'"
        term.type(f"stty -g > {modes}")
        term.assert_shows(self, [f"$ stty -g > {modes}", "$"], 10)
        term.type("$R")
        shown = f"$ stty -g > {modes}\n$ $R\n" + INTRO + BASE
        term.assert_shows(self, lines(shown), 60)
        line = "12" + "3" * 100  # two rows at 80 columns, three at 50
        term.press([line])
        term.tmux("resize-window", "-x", "60")
        time.sleep(0.3)
        term.tmux("resize-window", "-x", "50")
        time.sleep(0.3)
        term.press(["Home", "9", "End", "8"])
        line = "9" + line + "8"
        term.assert_shows(self, lines(shown + line), 10, b"two resizes, Home 9 End 8")
        for _ in range(2):
            # Each command typed once the shell's prompt is there, as a person types.
            term.press(["C-z"])
            shown += line + stopped + "\n$ "
            term.assert_shows(self, lines(shown), 10, b"Ctrl-Z")
            term.type(check)
            shown += f"{check}\n[as it was]\n$ "
            term.assert_shows(self, lines(shown), 10, check.encode("utf-8"))
            term.type("fg")
            shown += f"fg\n{resumed}\n" + BASE
            term.assert_shows(self, lines(shown + line), 10, b"fg")
        term.press(["7", "Enter"])
        term.assert_shows(self, lines(shown + screen_of([line + "7"])[len(INTRO + BASE):]), 10,
                          b"7 Enter")


class editing_signals(_at_a_terminal):
    """A signal that ends the program ends it alone, by that signal, the
    terminal's modes as they were."""

    def test_kill_term_ends_the_program_and_not_the_script_that_ran_it(self):
        for signal_name, number in [("TERM", 15), ("HUP", 1)]:
            with self.subTest(signal=signal_name):
                folder = tempfile.TemporaryDirectory()
                self.addCleanup(folder.cleanup)
                modes = shlex.quote(os.path.join(folder.name, "modes"))
                # The shell's own word of the signal goes nowhere: it is not the program's.
                term = self.start("UTF-8", PROGRAMS["utf-8"], first=f"exec 2>/dev/null; stty -g > {modes}; ",
                                  after=f"; echo \"[the script went on after $?]\"; "
                                        f"stty -g | cmp -s - {modes} && echo '[the terminal as it was]'")
                term.press(["12", "Left"])
                term.assert_shows(self, lines(INTRO + BASE + "12"), 10)
                os.kill(self.program_in(term), getattr(signal, f"SIG{signal_name}"))
                term.assert_shows(self, lines(INTRO + BASE + f"12[the script went on after {128 + number}]\n"
                                              "[the terminal as it was]"), 10, b"12 Left, then kill")


    def test_a_stop_from_outside_and_its_cont_leave_the_terminal_as_it_was_at_the_end(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        modes = shlex.quote(os.path.join(folder.name, "modes"))
        term = self.start("UTF-8", PROGRAMS["utf-8"], first=f"stty -g > {modes}; ",
                          after=f"; stty -g | cmp -s - {modes} && echo '[the terminal as it was]'")
        term.press(["12"])
        term.assert_shows(self, lines(INTRO + BASE + "12"), 10)
        program = self.program_in(term)
        for _ in range(2):
            os.kill(program, signal.SIGSTOP)
            time.sleep(0.2)
            os.kill(program, signal.SIGCONT)
        self.enter_each(term, [(["3"], "123")])
        term.press(["C-d"])
        term.assert_shows(self, lines(screen_of(["123"]) + "\n[the terminal as it was]"), 10, b"12, STOP, CONT, 3 Ctrl-D")


class editing_startup(_at_a_terminal):
    """No start-up file is read: libedit's ~/.editrc and $EDITRC, whatever they
    are, change nothing."""

    def test_editrc_is_not_read(self):
        with tempfile.TemporaryDirectory() as home:
            pathlib.Path(home, ".editrc").write_text("bind 0 ed-move-to-beg\n", encoding="utf-8")
            for editrc in ["/dev/zero", "/dev/stdin", os.path.join(home, ".editrc")]:
                with self.subTest(EDITRC=editrc):
                    term = self.start("UTF-8", PROGRAMS["utf-8"], before=["env", f"HOME={home}", f"EDITRC={editrc}"])
                    self.enter_each(term, [(["10", "Left", "0"], "100")])


@unittest.skipIf(SANITIZED, "the sanitizers reserve memory of their own")
class editing_startup_memory(_at_a_terminal):
    """The editor starts in little memory, whatever $EDITRC names."""

    def test_the_first_prompt_in_little_memory(self):
        term = self.start("UTF-8", PROGRAMS["utf-8"], before=["env", "EDITRC=/dev/zero"], first="ulimit -v 1000000; ")
        with open(f"/proc/{self.program_in(term)}/status", encoding="utf-8") as status:
            peak = next(int(line.split()[1]) for line in status if line.startswith("VmPeak:"))
        self.assertLess(peak, 100_000, "kB of memory at the first prompt")
        self.enter_each(term, [(["10", "Left", "0"], "100")])

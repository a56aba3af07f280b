"""What a program wrote against what it should have written, for the tests of
whole programs: a failure names the input, the first line that differs
(decoded from the program's encoding, with its number) and the lines before
it, whatever the size of the output; and waiting for output stops as soon as
it can no longer come right, not when the time is up.
"""

import os
import select
import time

# How much of an input a failure shows, and how many lines before the one that differs.
SHOWN_INPUT = 80
CONTEXT_LINES = 2


def shown_input(data):
    """data, cut to what a reader takes in at a glance."""
    if len(data) <= SHOWN_INPUT:
        return repr(data)
    return f"{data[:SHOWN_INPUT]!r}… ({len(data):,} bytes)"


def _first_difference(got, expected):
    """The index of the first byte where got and expected differ (the length of
    the shorter where one begins the other), found a block at a time."""
    block = 1 << 16
    at = 0
    while at < min(len(got), len(expected)) and got[at:at + block] == expected[at:at + block]:
        at += block
    end = min(at + block, len(got), len(expected))
    while at < end and got[at] == expected[at]:
        at += 1
    return at


def _line(data, start, encoding):
    """The line of data that begins at start, decoded, without its line end."""
    end = data.find(b"\n", start)
    return data[start:len(data) if end < 0 else end].decode(encoding, "backslashreplace")


def _quoted(line):
    """line in quotes, as it reads: its control characters escaped, and the bytes
    that did not decode as the \\x escapes that stand for them."""
    return "'" + "".join(c if c.isprintable() else repr(c)[1:-1] for c in line) + "'"


def difference(got, expected, encoding="utf-8"):
    """None where got is expected; otherwise a few lines that say where they
    first differ: the line's number and column, the lines before it and the
    line as each has it. got and expected are bytes in encoding, or texts."""
    if isinstance(got, str):
        got, expected, encoding = got.encode("utf-8"), expected.encode("utf-8"), "utf-8"
    if got == expected:
        return None
    at = _first_difference(got, expected)
    start = got.rfind(b"\n", 0, at) + 1
    number = got.count(b"\n", 0, at) + 1
    got_line, expected_line = _line(got, start, encoding), _line(expected, start, encoding)
    column = len(os.path.commonprefix([got_line, expected_line])) + 1
    report = [f"line {number}, column {column} differs ({len(got):,} bytes written, {len(expected):,} expected):"]
    before = start
    context = []
    for k in range(min(CONTEXT_LINES, number - 1)):
        before = got.rfind(b"\n", 0, before - 1) + 1
        context.insert(0, f"  {number - 1 - k:>5}:    {_quoted(_line(got, before, encoding))}")
    report += context
    report.append(f"  {number:>5} got:      " + ("(the output ends here)" if at == len(got) and start == at
                                                 else _quoted(got_line)))
    report.append(f"  {number:>5} expected: " + ("(nothing more)" if at == len(expected) and start == at
                                                 else _quoted(expected_line)))
    return "\n".join(report)


def assert_output(test, got, expected, encoding="utf-8", typed=None, what=None):
    """Fails test, saying how, where got is not expected; typed is the input, and
    what names what was looked at, for the message."""
    found = difference(got, expected, encoding)
    if found is not None:
        fed = "" if typed is None else f" fed {shown_input(typed)}"
        test.fail(f"{what or 'the output'}{fed}: {found}")


def wait_for(get, expected, seconds, could_become=None, settle=0.0, pause=0.05):
    """Returns what get() returns once it is expected, or once it can no longer
    become expected (could_become(got) is false and got has not changed for
    settle seconds), or when the time is up. get is asked again after pause
    seconds; one that waits for something new itself needs none."""
    deadline = time.monotonic() + seconds
    last, since = None, time.monotonic()
    while True:
        got = get()
        now = time.monotonic()
        if got != last:
            last, since = got, now
        if got == expected or now > deadline:
            return got
        if could_become is not None and not could_become(got) and now - since >= settle:
            return got
        time.sleep(pause)


class collected:
    """Everything that has come from a pipe or a terminal so far: each call
    waits a moment for more, and takes what has come."""

    def __init__(self, stream):
        self.stream = stream
        self.data = b""
        self.ended = False

    def __call__(self):
        if not self.ended and select.select([self.stream], [], [], 0.05)[0]:
            try:
                chunk = os.read(self.stream, 65536)
            except OSError:  # a terminal whose other side has closed
                chunk = b""
            self.data += chunk
            self.ended = not chunk
        return self.data


def read_until(stream, expected, seconds):
    """Reads from a pipe or a terminal until expected has come, what came is no
    longer the beginning of it, the output ends or the time is up; returns what
    came, for the caller to compare."""
    came = collected(stream)
    return wait_for(came, expected, seconds, lambda got: not came.ended and expected.startswith(got), pause=0)

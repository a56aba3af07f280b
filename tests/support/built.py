"""The built programs, as the tests are told of them: RESIST and RESIST_UTF8 name
the two programs; RESIST_EMULATOR, if set, is the command that runs them (wine
for the Windows build, node for WebAssembly, qemu-user for Linux on another
machine); RESIST_TARGET names the system they are built for (windows, wasm, or
native: Linux, or any POSIX system), and RESIST_LINE_END is what each line feed
becomes on the way out to a pipe or a file (CR LF on Windows)."""

import os
import shlex

EMULATOR = shlex.split(os.environ.get("RESIST_EMULATOR", ""))
TARGET = os.environ.get("RESIST_TARGET", "native")
LINE_END = os.environ.get("RESIST_LINE_END", "\n").encode("ascii").decode("unicode_escape")
# Each program by the encoding it writes to pipes and files.
PROGRAMS = {"cp949": os.environ["RESIST"], "utf-8": os.environ["RESIST_UTF8"]}


def encoded(text, encoding):
    """The bytes of text as a program that writes encoding puts it in a pipe or a file."""
    return text.replace("\n", LINE_END).encode(encoding)

"""Writes a copy of a UTF-8 C++ source whose string and character literals hold
their text in another encoding, as octal escapes: every compiler then stores the
same bytes, whatever execution character set it supports.

    python3 encode_texts.py ENCODING SOURCE OUTPUT

A character that ENCODING cannot hold stops the build with its place. Comments
and code outside literals are copied as they stand.
"""

import os
import sys


# The prefixes that make a literal raw or of another character type.
PREFIXES = {"R", "u8", "u", "U", "L", "u8R", "uR", "UR", "LR"}


def token_before(source, at):
    """Returns the identifier or number that ends where `at` begins."""
    start = at
    while start > 0 and (source[start - 1].isalnum() or source[start - 1] in "_.'"):
        start -= 1
    return source[start:at]


def encode_literals(source, encoding, name):
    out = []
    at, line = 0, 1
    quote = None  # the quote of the literal we are in, if any
    opened = 0  # the line where that literal or a comment began
    while at < len(source):
        c = source[at]
        if quote is None:
            if source.startswith("//", at):
                end = source.find("\n", at)
                end = len(source) if end < 0 else end
            elif source.startswith("/*", at):
                end = source.find("*/", at + 2)
                if end < 0:
                    raise ValueError(f"{name}:{line}: a comment is not closed")
                end += 2
            else:
                if c in "\"'":
                    token = token_before(source, at)
                    if token in PREFIXES:
                        raise ValueError(f"{name}:{line}: prefixed and raw literals are not handled")
                    # A quote inside a number is a digit separator: 16'384.
                    if not (c == "'" and token[:1].isdigit()):
                        quote, opened = c, line
                end = at + 1
        elif c == "\\":
            end = at + 2
        else:
            if c == quote:
                quote = None
            end = at + 1
            if ord(c) > 0x7F:
                try:
                    encoded = c.encode(encoding)
                except UnicodeEncodeError:
                    raise ValueError(f"{name}:{line}: {c!r} (U+{ord(c):04X}) has no {encoding} form")
                # Octal escapes end after three digits, so a digit after one stays a digit.
                out.append("".join(f"\\{b:03o}" for b in encoded))
                at = end
                continue
        piece = source[at:end]
        out.append(piece)
        line += piece.count("\n")
        at = end
    if quote is not None:
        raise ValueError(f"{name}:{opened}: a literal is not closed")
    return "".join(out)


def main(encoding, source_path, output_path):
    with open(source_path, encoding="utf-8") as f:
        source = f.read()
    try:
        encoded = encode_literals(source, encoding, source_path)
    except ValueError as error:
        sys.exit(f"encode_texts: {error}")
    # Diagnostics then point at the source that people edit.
    header = f'#line 1 "{source_path}"\n'
    # Ninja makes the output's folder, Make does not.
    os.makedirs(os.path.dirname(os.path.abspath(output_path)), exist_ok=True)
    with open(output_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header + encoded)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: encode_texts.py ENCODING SOURCE OUTPUT")
    main(*sys.argv[1:])

"""Reads the project's changelog, CHANGELOG.md, whose entries each begin with a
heading "## <version> - <yyyy-mm-dd>", newest first, and list the changes as
items ("- ", continued on lines indented by two blanks). Changes not released
yet wait above them under "## Unreleased": they are no release, so neither the
version nor the Debian changelog has them. The build and the tests read it
here alone.

    python3 changelog.py release CHANGELOG.md
        prints the newest entry's version and day, "1.1.1;2026-12-26", for CMake
    python3 changelog.py date CHANGELOG.md
        prints the newest entry's day as seconds since 1970 (its midnight, UTC)
    python3 changelog.py debian CHANGELOG.md PACKAGE MAINTAINER OUTPUT
        writes the same entries as Debian's changelog
"""

import datetime
import email.utils
import re
import sys

HEADING = re.compile(r"^## (?P<version>[0-9][0-9.]*) - (?P<day>\d{4}-\d{2}-\d{2})$")
UNRELEASED = "## Unreleased"


def entries(path):
    """Returns the changelog's entries, newest first: (version, day, lines)."""
    found, unreleased = [], False
    with open(path, encoding="utf-8") as changelog:
        for number, line in enumerate(changelog.read().splitlines(), 1):
            heading = HEADING.match(line)
            if heading:
                try:
                    day = datetime.datetime.strptime(heading["day"], "%Y-%m-%d")
                except ValueError:
                    sys.exit(f"{path}:{number}: {heading['day']} is no day of the calendar")
                found.append((heading["version"], day.replace(tzinfo=datetime.timezone.utc), []))
            elif line == UNRELEASED and not found and not unreleased:
                unreleased = True
            elif (found or unreleased) and line.strip():
                if not line.startswith(("- ", "  ")):
                    sys.exit(f"{path}:{number}: an entry holds items (\"- \") and their indented lines only")
                if found:
                    found[-1][2].append(line)
            elif not found and line.startswith("## "):
                sys.exit(f"{path}:{number}: a heading is \"## <version> - <yyyy-mm-dd>\"")
    if not found:
        sys.exit(f"{path}: no entry \"## <version> - <yyyy-mm-dd>\"")
    return found


def debian(found, package, maintainer):
    """Returns `found` as Debian's changelog: each item a "*" line, indented."""
    text = []
    for version, day, lines in found:
        text.append(f"{package} ({version}) unstable; urgency=medium\n\n")
        text.extend(f"  * {line[2:]}\n" if line.startswith("- ") else f"  {line}\n" for line in lines)
        text.append(f"\n -- {maintainer}  {email.utils.format_datetime(day)}\n\n")
    return "".join(text).removesuffix("\n")


def newest(path):
    """Returns the newest entry's version and its day, midnight in UTC."""
    version, day, _ = entries(path)[0]
    return version, day


if __name__ == "__main__":
    if sys.argv[1] == "release":
        version, day = newest(sys.argv[2])
        print(f"{version};{day:%Y-%m-%d}")
    elif sys.argv[1] == "date":
        print(int(newest(sys.argv[2])[1].timestamp()))
    elif sys.argv[1] == "debian":
        changelog, package, maintainer, output = sys.argv[2:]
        with open(output, "w", encoding="utf-8", newline="\n") as out:
            out.write(debian(entries(changelog), package, maintainer))
    else:
        sys.exit(__doc__)

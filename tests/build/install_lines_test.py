"""The README's install table against what setup/install installs: each line's
packages and locales on Debian 13 and 12, word for word, so that neither can
drift from the list the script reads."""

import os
import re
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RELEASES = ["13", "12"]


def listed(line, release):
    """The packages and locales (as locale:NAME) that setup/install takes for line
    on release, without those of app unless line is app."""
    def words(name):
        done = subprocess.run(["sh", os.path.join(ROOT, "setup", "install"), "--release", release, "--list", name],
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise AssertionError(f"setup/install --list {name} ended with {done.returncode}: {done.stderr}")
        return done.stdout.split()
    own = words(line)
    return set(own) if line == "app" else set(own) - set(words("app"))


def table():
    """The README's install table: {line: {release: its words}}, where a word
    in backquotes followed by "(13)" or "(12)" is that release's alone, and the
    locale NAME is written "the locale `NAME`"."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    section = readme[readme.index("### What to install"):readme.index("## The two programs")]
    rows = {}
    for row in re.findall(r"^\| `([a-z]+)`[^|]*\| (.*?) \|.*\|$", section, re.M):
        line, cell = row
        rows[line] = {release: set() for release in RELEASES}
        for locale, words, only in re.findall(r"(the locale )?`([^`]+)`(?: \((1[23])\))?", cell):
            for word in words.split():
                for release in [only] if only else RELEASES:
                    rows[line][release].add("locale:" + word if locale else word)
    return rows


class install_table(unittest.TestCase):
    def test_names_what_the_script_installs_for_each_line_and_release(self):
        rows = table()
        with open(os.path.join(ROOT, "setup", "packages.txt"), encoding="utf-8") as file:
            lines = {entry.split()[0] for entry in file if entry.strip() and not entry.startswith("#")}
        self.assertEqual(set(rows), lines - {"ci"}, "the table's lines and setup/packages.txt's")
        for line in sorted(rows):
            for release in RELEASES:
                with self.subTest(line=line, release=release):
                    expected = listed(line, release)
                    self.assertEqual(rows[line][release], expected,
                                     f"`{line}` on Debian {release}: only in the README "
                                     f"{sorted(rows[line][release] - expected)}, only in the list "
                                     f"{sorted(expected - rows[line][release])}")

    def test_the_script_refuses_a_line_it_does_not_know(self):
        done = subprocess.run(["sh", os.path.join(ROOT, "setup", "install"), "--release", "13", "--list", "no-such-line"],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 2)
        self.assertIn("no line 'no-such-line'", done.stderr)


if __name__ == "__main__":
    unittest.main()

"""The build's one reader of CHANGELOG.md: the headings it takes and those it
stops the build for, and the Debian changelog it makes."""

import datetime
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import changelog  # noqa: E402


def read(text):
    """The entries of a changelog that holds text, or the message it stops with."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "CHANGELOG.md")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        try:
            return changelog.entries(path)
        except SystemExit as stop:
            return str(stop).replace(path, "CHANGELOG.md")


class entries(unittest.TestCase):
    def test_takes_each_heading_with_its_version_and_day_newest_first(self):
        found = read("# Changelog\n\nAbout it.\n\n## 1.1.1 - 2026-12-26\n\n- One.\n- Two,\n  in two lines.\n\n"
                     "## 1.0 - 2026-02-28\n\n- First.\n")
        utc = datetime.timezone.utc
        self.assertEqual(found, [
            ("1.1.1", datetime.datetime(2026, 12, 26, tzinfo=utc), ["- One.", "- Two,", "  in two lines."]),
            ("1.0", datetime.datetime(2026, 2, 28, tzinfo=utc), ["- First."]),
        ])

    def test_leaves_what_is_not_released_yet_out(self):
        found = read("# Changelog\n\n## Unreleased\n\n- Soon,\n  in two lines.\n\n## 1.1.1 - 2026-12-26\n\n- One.\n")
        self.assertEqual(found, [("1.1.1", datetime.datetime(2026, 12, 26, tzinfo=datetime.timezone.utc), ["- One."])])

    def test_stops_at_a_heading_or_an_item_out_of_form(self):
        for text, message in [
            ("## 1.1.1 - 2026-12-6\n", 'CHANGELOG.md:1: a heading is "## <version> - <yyyy-mm-dd>"'),
            ("## v1.1 - 2026-12-06\n", 'CHANGELOG.md:1: a heading is "## <version> - <yyyy-mm-dd>"'),
            ("## 1.1 - 2026-02-30\n", "CHANGELOG.md:1: 2026-02-30 is no day of the calendar"),
            ("## 1.1 - 2026-12-06\n\nNot an item.\n",
             'CHANGELOG.md:3: an entry holds items ("- ") and their indented lines only'),
            ("# Changelog\n", 'CHANGELOG.md: no entry "## <version> - <yyyy-mm-dd>"'),
            ("## Unreleased\n\n- Soon.\n", 'CHANGELOG.md: no entry "## <version> - <yyyy-mm-dd>"'),
            ("## Unreleased\n\nNot an item.\n\n## 1.1 - 2026-12-06\n",
             'CHANGELOG.md:3: an entry holds items ("- ") and their indented lines only'),
            ("## 1.1 - 2026-12-06\n\n## Unreleased\n",
             'CHANGELOG.md:3: an entry holds items ("- ") and their indented lines only'),
        ]:
            with self.subTest(text=text):
                self.assertEqual(read(text), message)


class debian(unittest.TestCase):
    def test_writes_each_entry_as_debian_has_it(self):
        found = read("## 1.1 - 2026-12-25\n\n- Two,\n  in two lines.\n\n## 1.0 - 2026-12-24\n\n- First.\n")
        self.assertEqual(changelog.debian(found, "resist", "A Maintainer <a@example.org>"),
                         "resist (1.1) unstable; urgency=medium\n\n"
                         "  * Two,\n"
                         "    in two lines.\n\n"
                         " -- A Maintainer <a@example.org>  Fri, 25 Dec 2026 00:00:00 +0000\n\n"
                         "resist (1.0) unstable; urgency=medium\n\n"
                         "  * First.\n\n"
                         " -- A Maintainer <a@example.org>  Thu, 24 Dec 2026 00:00:00 +0000\n")


if __name__ == "__main__":
    unittest.main()

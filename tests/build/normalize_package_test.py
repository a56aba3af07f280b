"""The build step that makes each package the same bytes whoever packs it: the
times it gives a ZIP's entries. The package tests check the packages whole."""

import os
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from normalize_package import zip_archive  # noqa: E402


class zip_archive_test(unittest.TestCase):
    def test_dates_every_entry_at_the_time_given_in_utc_and_no_earlier_than_1980(self):
        cases = [
            (1798243200, (2026, 12, 26, 0, 0, 0)),  # the release's day
            (1000000000, (2001, 9, 9, 1, 46, 40)),  # even seconds, as a ZIP keeps them
            (315532800, (1980, 1, 1, 0, 0, 0)),
            (1, (1980, 1, 1, 0, 0, 0)),  # as Guix sets it
            (0, (1980, 1, 1, 0, 0, 0)),
        ]
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "a.zip")
            with zipfile.ZipFile(path, "w") as archive:
                archive.writestr("b/", "")
                archive.writestr("b/c.txt", "가")
            for when, expected in cases:
                with self.subTest(when=when):
                    packed = os.path.join(work, "packed.zip")
                    with open(packed, "wb") as out:
                        out.write(zip_archive(path, when))
                    with zipfile.ZipFile(packed) as archive:
                        self.assertEqual([entry.date_time for entry in archive.infolist()], [expected] * 2)
                        self.assertEqual(archive.read("b/c.txt").decode("utf-8"), "가")


if __name__ == "__main__":
    unittest.main()

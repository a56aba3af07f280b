"""What the configure makes of what it finds and is told: terminfo linked as
each build asks, or none, which it says once; and a folder configured before,
which follows what has changed since.
"""

import json
import os
import re
import tempfile
import unittest

from packaged import CMAKE, COMPILER_OPTIONS, EDITS_LINES, NO_TERMINFO, SOURCE, exported_copy, host_cleared, run, words


class line_editor(unittest.TestCase):
    """terminfo as each build links it: into the app preset's programs, into
    static ones where they are asked for, and into none where it is not found,
    which the configure says once."""

    NOT_FOUND = "No line editing at a terminal: terminfo was not found"

    @unittest.skipUnless(EDITS_LINES, NO_TERMINFO)
    def test_the_app_preset_links_terminfo_as_a_shared_library(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            run([CMAKE, "--preset", "app", "-B", build, *COMPILER_OPTIONS], cwd=SOURCE, env=host_cleared())
            run([CMAKE, "--build", build], env=host_cleared())
            for name in ["resist", "resist-utf8"]:
                with self.subTest(name):
                    self.assertRegex(words(["readelf", "-d", os.path.join(build, name)]), r"\(NEEDED\).*\[libtinfo\.")

    @unittest.skipUnless(EDITS_LINES, NO_TERMINFO)
    def test_static_programs_link_terminfo_in(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            said = words([CMAKE, "--preset", "app", "-B", build, "-DRESIST_STATIC=ON", *COMPILER_OPTIONS], cwd=SOURCE,
                         env=host_cleared())
            if self.NOT_FOUND in said:
                self.skipTest("libtinfo has no static library here")
            run([CMAKE, "--build", build], env=host_cleared())
            for name in ["resist", "resist-utf8"]:
                with self.subTest(name):
                    program = os.path.join(build, name)
                    self.assertIn("no dynamic section", words(["readelf", "-d", program]))
                    self.assertRegex(words(["nm", program]), r" T setupterm\n")

    def test_without_terminfo_the_programs_read_as_the_terminal_gives_and_the_configure_says_so_once(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            configure = [CMAKE, "-S", SOURCE, "-B", build, "-DBUILD_TESTING=OFF",
                         "-DCMAKE_DISABLE_FIND_PACKAGE_Terminfo=ON", *COMPILER_OPTIONS]
            said = words(configure, env=host_cleared())
            self.assertEqual(said.count(self.NOT_FOUND), 1, said)
            self.assertNotIn(self.NOT_FOUND, words(configure, env=host_cleared()), "said again")
            run([CMAKE, "--build", build], env=host_cleared())
            for name in ["resist", "resist-utf8"]:
                with self.subTest(name):
                    self.assertNotIn("libtinfo", words(["readelf", "-d", os.path.join(build, name)]))


class build_folders(unittest.TestCase):
    """A folder configured before follows what has changed since."""

    def configure(self, build, *options, **environment):
        return words([CMAKE, "-S", self.source, "-B", build, *options, *COMPILER_OPTIONS],
                     env=dict(host_cleared(), **environment))

    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.work = work.name
        self.source = os.path.join(self.work, "resist")
        exported_copy(self.source)

    def listed_tests(self, build):
        return words([os.path.join(os.path.dirname(CMAKE), "ctest"), "--test-dir", build, "-N"])

    def test_build_testing_off_leaves_no_test_of_an_earlier_configure(self):
        build = os.path.join(self.work, "build")
        self.configure(build)
        self.assertNotIn("Total Tests: 0", self.listed_tests(build))
        self.configure(build, "-DBUILD_TESTING=OFF")
        self.assertIn("Total Tests: 0", self.listed_tests(build))

    @unittest.skipUnless(os.path.exists("/usr/include/gtest/gtest.h") or os.path.exists("/usr/src/googletest"),
                         "no GoogleTest is installed in /usr")
    def test_googletest_installed_after_the_configure_is_found(self):
        # The first configure finds nothing, as before GoogleTest was installed:
        # no sources in /usr, and no installed package (which a merged /usr also
        # shows in /lib); the next finds it, installed or as its sources.
        build = os.path.join(self.work, "build")
        hidden = ["-DCMAKE_SYSTEM_IGNORE_PREFIX_PATH=/usr", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"]
        self.assertIn("The unit tests are not run", self.configure(build, *hidden))
        said = self.configure(build, "-DCMAKE_SYSTEM_IGNORE_PREFIX_PATH=", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF")
        self.assertTrue("installed GoogleTest - it links" in said or "Building GoogleTest from /usr/src" in said, said)

    def test_the_packagers_cxx_standard_is_the_one_compiled_to(self):
        build = os.path.join(self.work, "build")
        self.configure(build, "-DBUILD_TESTING=OFF", "-DCMAKE_CXX_STANDARD=23", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON")
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
            standards = {re.search(r"-std=\S+", entry["command"]).group(0) for entry in json.load(commands)}
        # clang 14 spells it by its draft's name.
        self.assertIn(standards, [{"-std=c++23"}, {"-std=c++2b"}])

    def test_a_new_changelog_entry_is_the_version_of_the_next_build(self):
        build = os.path.join(self.work, "build")
        self.configure(build, "-DBUILD_TESTING=OFF")
        changelog = os.path.join(self.source, "CHANGELOG.md")
        with open(changelog, encoding="utf-8") as file:
            text = file.read()
        at = re.search(r"^## [0-9]", text, re.MULTILINE).start()  # the newest release, below what waits
        with open(changelog, "w", encoding="utf-8") as file:
            file.write(text[:at] + "## 9.8.7 - 2027-01-02\n\n- A change.\n\n" + text[at:])
        run([CMAKE, "--build", build], env=host_cleared())
        with open(os.path.join(build, "CPackConfig.cmake"), encoding="utf-8") as config:
            self.assertIn('set(CPACK_PACKAGE_VERSION "9.8.7")', config.read())


if __name__ == "__main__":
    unittest.main()

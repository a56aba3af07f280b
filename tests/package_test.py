"""What a user installs and a distribution takes: the programs, the manual page
and the licence under an install prefix; the Debian package and the tarball as
the package preset builds them, the package checked by lintian, unpacked into an
empty root and run; the Windows ZIP; and lint of the manual page's source.

RESIST_SOURCE_DIR is the source tree and RESIST_BUILD_DIR the build to install
from; CMAKE_COMMAND and CPACK_COMMAND are the tools of that build, and
CMAKE_GENERATOR and CMAKE_CXX_COMPILER what it was made with. A suite whose tools
this machine lacks is skipped (exit status 77).
"""

import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

from expected import WORKED_INPUT, WORKED_OUTPUT

SOURCE = os.environ["RESIST_SOURCE_DIR"]
BUILD = os.environ["RESIST_BUILD_DIR"]
CMAKE = os.environ["CMAKE_COMMAND"]
CPACK = os.environ["CPACK_COMMAND"]
with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as licence_file:
    LICENCE = licence_file.read()


def run(command, **options):
    return subprocess.run(command, capture_output=True, check=True, timeout=600, **options)


class installed_tree(unittest.TestCase):
    """Checks a tree laid out under root with prefix inside it."""

    def check_tree(self, root, prefix):
        top = os.path.join(root, prefix.lstrip("/"))
        for encoding, name in [("cp949", "resist"), ("utf-8", "resist-utf8")]:
            with self.subTest(name):
                program = os.path.join(top, "bin", name)
                self.assertTrue(os.access(program, os.X_OK), program)
                done = subprocess.run([program], input=WORKED_INPUT, capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stdout, WORKED_OUTPUT.encode(encoding))
        manual = os.path.join(top, "share", "man", "man1")
        self.assertEqual(sorted(os.listdir(manual)), ["resist-utf8.1.gz", "resist.1.gz"])
        self.assertEqual(os.readlink(os.path.join(manual, "resist-utf8.1.gz")), "resist.1.gz")
        if shutil.which("man"):
            for page in ["resist.1.gz", "resist-utf8.1.gz"]:
                shown = run(["man", "-P", "cat", "-l", os.path.join(manual, page)],
                            env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout.decode()
                for heading in ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS"]:
                    self.assertIn(f"\n{heading}\n", shown)
                self.assertIn("resist-utf8", shown)
        documents = os.path.join(top, "share", "doc", "resist")
        with open(os.path.join(documents, "copyright"), encoding="utf-8") as copyright_file:
            self.assertEqual(copyright_file.read(), LICENCE)
        with gzip.open(os.path.join(documents, "changelog.gz"), "rt", encoding="utf-8") as changelog:
            self.assertTrue(changelog.readline().startswith("resist (1.0) "))


class install(installed_tree):
    def test_installs_the_programs_the_manual_page_and_the_licence(self):
        with tempfile.TemporaryDirectory() as prefix:
            run([CMAKE, "--install", BUILD, "--prefix", prefix])
            self.check_tree(prefix, "/")
            self.assertEqual(sorted(os.listdir(prefix)), ["bin", "share"])


@unittest.skipUnless(shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps"),
                     "dpkg-deb and dpkg-shlibdeps, which make and unpack the package, are not installed")
class deb(installed_tree):
    """The package preset's build, made afresh in a folder of its own."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        build = os.path.join(cls.work, "build")
        compiler = os.environ.get("CMAKE_CXX_COMPILER")
        run([CMAKE, "--preset", "package", "-B", build, "-G", os.environ["CMAKE_GENERATOR"],
             *([f"-DCMAKE_CXX_COMPILER={compiler}"] if compiler else [])], cwd=SOURCE)
        run([CMAKE, "--build", build])
        run([CPACK, "-B", cls.work, "--config", os.path.join(build, "CPackConfig.cmake")])
        cls.files = os.listdir(cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def package(self, suffix):
        found = [name for name in self.files if name.endswith(suffix)]
        self.assertEqual(len(found), 1, self.files)
        return os.path.join(self.work, found[0])

    def test_the_package_unpacks_into_usr_and_runs(self):
        package = self.package(".deb")
        self.assertRegex(os.path.basename(package), r"^resist_1\.0_[a-z0-9]+\.deb$")
        fields = {field: run(["dpkg-deb", "-f", package, field]).stdout.decode().strip()
                  for field in ["Package", "Maintainer", "Section", "Description", "Depends"]}
        self.assertEqual(fields["Package"], "resist")
        self.assertEqual(fields["Section"], "utils")
        self.assertTrue(fields["Maintainer"])
        self.assertIn("status-ailment resistance", fields["Description"].lower())
        self.assertIn("libc6", fields["Depends"], "linked dynamically, with what it needs computed")

        root = os.path.join(self.work, "root")
        run(["dpkg-deb", "-x", package, root])
        self.check_tree(root, "/usr")
        self.assertEqual(os.listdir(root), ["usr"])

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_and_no_warning(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", self.package(".deb")],
                              capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())

    def test_the_tarball_holds_the_programs_and_the_licence(self):
        with tarfile.open(self.package(".tar.gz")) as tarball:
            top = "resist-1.0-linux-x86_64/"
            names = tarball.getnames()
            for name in ["bin/resist", "bin/resist-utf8", "share/man/man1/resist.1.gz",
                         "share/man/man1/resist-utf8.1.gz", "share/doc/resist/changelog.gz"]:
                self.assertIn(top + name, names)
            copyright_file = tarball.extractfile(top + "share/doc/resist/copyright")
            self.assertEqual(copyright_file.read().decode("utf-8"), LICENCE)


@unittest.skipUnless(os.environ.get("RESIST_TARGET") == "windows", "the ZIP is the Windows build's package")
class zip_for_windows(unittest.TestCase):
    def test_the_zip_holds_the_programs_a_readme_and_the_licence_with_windows_line_ends(self):
        with tempfile.TemporaryDirectory() as work:
            run([CPACK, "-G", "ZIP", "-B", work, "--config", os.path.join(BUILD, "CPackConfig.cmake")])
            with zipfile.ZipFile(os.path.join(work, "resist-1.0-windows-x86_64.zip")) as archive:
                self.assertEqual(sorted(archive.namelist()),
                                 ["LICENSE.txt", "README.txt", "resist-utf8.exe", "resist.exe"])
                self.assertEqual(archive.read("LICENSE.txt").decode("utf-8"), LICENCE.replace("\n", "\r\n"))


@unittest.skipUnless(shutil.which("mandoc"), "mandoc, which checks manual pages, is not installed")
class manual(unittest.TestCase):
    def test_every_manual_page_in_the_sources_is_clean_for_mandoc(self):
        folder = os.path.join(SOURCE, "packaging")
        pages = [name for name in os.listdir(folder) if name.endswith(".1")]
        self.assertEqual(pages, ["resist.1"])
        for page in pages:
            done = subprocess.run(["mandoc", "-Tlint", "-Wstyle", os.path.join(folder, page)],
                                  capture_output=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout + done.stderr), (0, b""), page)


if __name__ == "__main__":
    # A suite that ran nothing but skips tells CTest so.
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped and result.testsRun == len(result.skipped) else 0)

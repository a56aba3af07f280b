"""What the package tests share: the build they are given, its tools and its
release; running those tools; copies of the source tree; and the checks of an
installed tree and of programs built as distributions build them.

RESIST_SOURCE_DIR is the source tree and RESIST_BUILD_DIR the build to install
from; CMAKE_COMMAND and CPACK_COMMAND are the tools of that build, and
CMAKE_GENERATOR and CMAKE_CXX_COMPILER what it was made with. Tools whose words
are read run under LC_ALL=C, whatever the locale of the test run.
"""

import gzip
import os
import platform
import re
import shlex
import shutil
import subprocess
import sys

from expected import WORKED_INPUT, WORKED_OUTPUT

SOURCE = os.environ["RESIST_SOURCE_DIR"]
BUILD = os.environ["RESIST_BUILD_DIR"]
CMAKE = os.environ["CMAKE_COMMAND"]
CPACK = os.environ["CPACK_COMMAND"]
with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as licence_file:
    LICENCE = licence_file.read()
with open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8") as changelog_file:
    CHANGELOG = changelog_file.read()
# The newest release, as the build reads it: its version, and its day as the
# time of every packed file.
sys.path.insert(0, os.path.join(SOURCE, "cmake"))
import changelog
VERSION, _RELEASE_DAY = changelog.newest(os.path.join(SOURCE, "CHANGELOG.md"))
RELEASE_TIME = int(_RELEASE_DAY.timestamp())
# Whether this build found terminfo (ncurses' libtinfo), which the line editor
# draws with and the packages then link as each links its libraries.
EDITS_LINES = os.environ.get("RESIST_EDITS_LINES") == "ON"
NO_TERMINFO = "the build found no terminfo (libtinfo), which the programs would edit lines with"


def allowed_jobs():
    """How many jobs each build of these tests may run: what CMAKE_BUILD_PARALLEL_LEVEL
    or Debian's DEB_BUILD_OPTIONS (parallel=N) allow, else one, since CTest may
    run several tests at once."""
    level = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    if level.isdigit() and int(level) > 0:
        return int(level)
    debian = re.search(r"(?:^|[\s,])parallel=(\d+)", os.environ.get("DEB_BUILD_OPTIONS", ""))
    return max(1, int(debian.group(1))) if debian else 1


# Every build these tests start, and every build those start (CMake's, make's,
# Ninja's), takes at most this many jobs.
JOBS = allowed_jobs()
os.environ["CMAKE_BUILD_PARALLEL_LEVEL"] = str(JOBS)

# The compiler the build was made with, given to the builds the tests make.
COMPILER = os.environ.get("CMAKE_CXX_COMPILER")
COMPILER_OPTIONS = [f"-DCMAKE_CXX_COMPILER={COMPILER}"] if COMPILER else []


def run(command, **options):
    """Runs command and returns what it did; fails with what it said if it fails."""
    done = subprocess.run(command, capture_output=True, timeout=600, **options)
    if done.returncode != 0:
        said = (done.stdout + done.stderr).decode(errors="replace")
        raise AssertionError(f"{shlex.join(command)} ended with status {done.returncode}:\n{said[-8000:]}")
    return done


def words(command, **options):
    """Returns what command writes to standard output, in the C locale's words."""
    environment = dict(options.pop("env", os.environ), LC_ALL="C")
    return run(command, env=environment, **options).stdout.decode()


def start_files_carry_cet_marks():
    """Whether this system's C start files are marked for control-flow protection
    (IBT and shadow stacks): a program linked here carries the marks only then,
    however its own code was compiled. Debian 12's are not; Ubuntu's and Fedora's are."""
    start = words([COMPILER or "c++", "-print-file-name=Scrt1.o"]).strip()
    return "x86 feature: IBT, SHSTK" in words(["readelf", "-n", start])


def compiled_by_clang():
    return "clang" in words([COMPILER or "c++", "--version"])


def hardening_check(test, programs):
    """Fails `test` unless hardening-check finds every protection in `programs`:
    PIE, the stack protector, fortified functions, RELRO with immediate binding,
    and control-flow protection where the system's start files allow it. Clang
    fortifies none of the calls the programs make (in C++, glibc fortifies its
    printf family only with GCC's __va_arg_pack), so a clang build is not asked
    for fortified functions."""
    options = [] if start_files_carry_cet_marks() else ["--nocfprotection"]
    if compiled_by_clang():
        options.append("--nofortify")
    # Newer hardening-checks look for AArch64's branch protection on every
    # machine; older ones know no such option.
    usage = subprocess.run(["hardening-check", "--help"], capture_output=True, timeout=60).stdout
    if platform.machine() != "aarch64" and b"--nobranchprotection" in usage:
        options.append("--nobranchprotection")
    done = subprocess.run(["hardening-check", *options, *programs], capture_output=True, timeout=120,
                          env=dict(os.environ, LC_ALL="C"))
    test.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())


def is_dynamic_pie(program):
    """Whether `program` is a position-independent program that the system's
    loader links: an ELF file of type DYN with an interpreter."""
    header = words(["readelf", "-h", "-l", program])
    return "DYN (Position-Independent Executable file)" in header and "Requesting program interpreter" in header


def assert_built_as_distributions_build(test, root):
    """Fails `test` unless both programs installed under `root`/usr are dynamic,
    position-independent and hardened (see hardening_check); returns their paths."""
    programs = [os.path.join(root, "usr", "bin", name) for name in ["resist", "resist-utf8"]]
    for program in programs:
        test.assertTrue(is_dynamic_pie(program), program)
    hardening_check(test, programs)
    return programs


def assert_gzipped_as_debian_does(test, path):
    """Fails `test` unless `path` is gzipped with no file name and no time (gzip -9n)."""
    with open(path, "rb") as compressed:
        header = compressed.read(10)
    test.assertEqual(header[:3], b"\x1f\x8b\x08")
    test.assertEqual(header[3] & 0x08, 0, "no file name")
    test.assertEqual(header[4:8], b"\0\0\0\0", "no time")


# Where GNU's install directories put the programs, the manual pages and the
# documents, under the prefix.
GNU_FOLDERS = {"bin": "bin", "man": "share/man", "doc": "share/doc/resist"}


class installed_tree:
    """Checks a tree laid out under root with prefix inside it: as every
    distribution lays it out, or (debian) as the Debian package has it. Each of
    folders is under the prefix, or under root where it is absolute."""

    def check_tree(self, root, prefix, debian=False, folders=GNU_FOLDERS):
        top = os.path.join(root, prefix.lstrip("/"))
        place = {kind: os.path.join(root, folder.lstrip("/")) if os.path.isabs(folder) else os.path.join(top, folder)
                 for kind, folder in folders.items()}
        for encoding, name in [("cp949", "resist"), ("utf-8", "resist-utf8")]:
            with self.subTest(name):
                program = os.path.join(place["bin"], name)
                self.assertTrue(os.access(program, os.X_OK), program)
                done = subprocess.run([program], input=WORKED_INPUT, capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stdout, WORKED_OUTPUT.encode(encoding))

        manual = os.path.join(place["man"], "man1")
        page = "resist.1.gz" if debian else "resist.1"
        self.assertEqual(sorted(os.listdir(manual)), sorted([page, page.replace("resist", "resist-utf8")]))
        self.assertEqual(os.readlink(os.path.join(manual, page.replace("resist", "resist-utf8"))), page)
        if debian:
            assert_gzipped_as_debian_does(self, os.path.join(manual, page))
        if shutil.which("man"):
            for name in os.listdir(manual):
                shown = run(["man", "-P", "cat", "-l", os.path.join(manual, name)],
                            env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")).stdout.decode()
                for heading in ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS"]:
                    self.assertIn(f"\n{heading}\n", shown)
                self.assertIn("resist-utf8", shown)
                self.assertRegex(shown, rf"resist {re.escape(VERSION)} +{_RELEASE_DAY:%Y-%m-%d}")

        documents = place["doc"]
        if debian:
            self.assertEqual(sorted(os.listdir(documents)), ["changelog.gz", "copyright"])
            with open(os.path.join(documents, "copyright"), encoding="utf-8") as copyright_file:
                self.assertEqual(copyright_file.read(), LICENCE)
            assert_gzipped_as_debian_does(self, os.path.join(documents, "changelog.gz"))
            with gzip.open(os.path.join(documents, "changelog.gz"), "rt", encoding="utf-8") as debian_changelog:
                self.assertEqual(debian_changelog.readline(), f"resist ({VERSION}) unstable; urgency=medium\n")
        else:
            self.assertEqual(sorted(os.listdir(documents)), ["CHANGELOG.md", "LICENSE"])
            for name, text in [("LICENSE", LICENCE), ("CHANGELOG.md", CHANGELOG)]:
                with open(os.path.join(documents, name), encoding="utf-8") as document:
                    self.assertEqual(document.read(), text)


# Whether the source is a git checkout, whose files git lists for a copy.
IS_CHECKOUT = bool(shutil.which("git")) and os.path.exists(os.path.join(SOURCE, ".git"))


def source_files():
    """The files of the source tree as a commit of the work would hold them:
    every file git knows or would take, without the builds."""
    listed = run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"]).stdout
    return [name for name in listed.decode().split("\0") if name and os.path.isfile(os.path.join(SOURCE, name))]


def exported_copy(folder):
    """A copy of the source tree in `folder` as `git archive` exports it: the
    files alone, without the history."""
    for name in source_files():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, name), os.path.join(folder, name), follow_symlinks=False)


# What a build's host may have set that the builds of these tests must not take:
# a distribution's build exports its compiler's and linker's flags, which would
# reach the cross builds, and its own SOURCE_DATE_EPOCH.
HOST_SETTINGS = ("SOURCE_DATE_EPOCH", "CMAKE_GENERATOR", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")

def host_cleared():
    """This process's environment without what HOST_SETTINGS names."""
    return {name: value for name, value in os.environ.items() if name not in HOST_SETTINGS}

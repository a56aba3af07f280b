"""What a user installs and a distribution takes: the programs, the manual page,
the licence and the changelog under an install prefix; the Debian package and
the tarball as the package preset builds them, hardened, checked by lintian,
unpacked into an empty root and run; the programs as distributions build them
(debhelper's way, and Arch's, whose flags keep assert); the packages and
programs of builds that differ in everything a builder may differ in, byte for
byte; the Windows ZIP and what Explorer shows of its programs; and lint of the
manual page.

RESIST_SOURCE_DIR is the source tree and RESIST_BUILD_DIR the build to install
from; CMAKE_COMMAND and CPACK_COMMAND are the tools of that build, and
CMAKE_GENERATOR and CMAKE_CXX_COMPILER what it was made with. A suite whose tools
this machine lacks is skipped. Tools whose words are read run under LC_ALL=C,
whatever the locale of the test run.
"""

import datetime
import glob
import gzip
import hashlib
import io
import json
import os
import platform
import re
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile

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


def assert_packed_as_root(test, entries):
    """Fails `test` unless `entries` (name, mode, uid, gid, mtime, is_folder) are
    sorted by name, owned by root, timed at the release, and each folder 0755 and
    each file 0644, or 0755 for a program."""
    names = [entry[0] for entry in entries]
    test.assertEqual(names, sorted(names))
    for name, mode, uid, gid, mtime, is_folder in entries:
        with test.subTest(name):
            test.assertEqual((uid, gid, mtime), (0, 0, RELEASE_TIME))
            program = "/bin/" in name or name.endswith(".exe")
            allowed = [0o755] if is_folder or program else [0o644]
            test.assertIn(stat.S_IMODE(mode), allowed, oct(mode))


def tar_entries(tarball):
    return [(member.name, member.mode, member.uid, member.gid, member.mtime, member.isdir())
            for member in tarball.getmembers() if not member.issym()]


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


class installed_tree(unittest.TestCase):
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


def install_folders(build):
    """The prefix and the folders that the build at build installs into, as its
    install script names them: under the prefix, or named whole."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        prefix = re.search(r"^CMAKE_INSTALL_PREFIX:\w+=(.*)$", cache.read(), re.M).group(1)
    with open(os.path.join(build, "cmake_install.cmake"), encoding="utf-8") as script:
        installs = re.findall(r'file\(INSTALL DESTINATION "([^"]+)" TYPE (\w+) FILES\s+"([^"]+)"', script.read())
    # Each folder by the first file it takes: the programs, a manual page, the licence.
    place = {kind: destination.removeprefix("${CMAKE_INSTALL_PREFIX}/") for destination, kind, _ in installs}
    first = {os.path.basename(file): destination.removeprefix("${CMAKE_INSTALL_PREFIX}/")
             for destination, _, file in installs}
    return prefix, {"bin": place["EXECUTABLE"], "man": first["resist.1"].removesuffix("/man1"),
                    "doc": first["LICENSE"]}


def files_under(root):
    """Every file and link under root, by its path from root."""
    return sorted(os.path.relpath(os.path.join(top, name), root)
                  for top, _, names in os.walk(root) for name in names)


class install(installed_tree):
    def test_installs_the_programs_the_manual_page_the_licence_and_the_changelog(self):
        # Under DESTDIR alone, wherever the build was configured to install.
        prefix, folders = install_folders(BUILD)
        with tempfile.TemporaryDirectory() as root:
            run([CMAKE, "--install", BUILD], env=dict(os.environ, DESTDIR=root))
            self.check_tree(root, prefix, folders=folders)
            self.assertEqual(len(files_under(root)), 6, files_under(root))


def dpkg_installed_size(tree):
    """The Installed-Size that dpkg's own dpkg-gencontrol gives a package whose
    files are the tree at tree."""
    with tempfile.TemporaryDirectory() as work:
        debian = os.path.join(work, "debian")
        shutil.copytree(tree, os.path.join(debian, "resist"), symlinks=True)
        with open(os.path.join(debian, "control"), "w", encoding="utf-8") as control:
            control.write("Source: resist\nMaintainer: m <m@example.org>\n\n"
                          "Package: resist\nArchitecture: any\nDescription: d\n d\n")
        with open(os.path.join(debian, "changelog"), "w", encoding="utf-8") as changelog:
            changelog.write("resist (1.0) unstable; urgency=medium\n\n  * c\n\n"
                            " -- m <m@example.org>  Sat, 26 Dec 2026 00:00:00 +0000\n")
        control = words(["dpkg-gencontrol", "-presist", "-Pdebian/resist", "-O"], cwd=work)
    return re.search(r"^Installed-Size: (\d+)$", control, re.M).group(1)


@unittest.skipUnless(shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps"),
                     "dpkg-deb and dpkg-shlibdeps, which make and unpack the package, are not installed")
class deb(installed_tree):
    """The package preset's build, made afresh in a folder of its own, with the
    umask of a desktop user (002), which must not show in the packages, and
    with Debian's own flags exported, as dpkg-buildpackage exports them."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        build = os.path.join(cls.work, "build")
        environment = {name: value for name, value in os.environ.items() if name not in HOST_SETTINGS}
        if shutil.which("dpkg-buildflags"):
            flags = run(["dpkg-buildflags", "--export=sh"]).stdout.decode()
            environment.update((name, value.strip('"')) for name, value in
                               (line.removeprefix("export ").split("=", 1) for line in flags.splitlines()))
        umask = os.umask(0o002)
        try:
            run([CMAKE, "--preset", "package", "-B", build, "-G", os.environ["CMAKE_GENERATOR"], *COMPILER_OPTIONS],
                cwd=SOURCE, env=environment)
            cls.built = run([CMAKE, "--build", build, "--verbose"], env=environment).stdout.decode(errors="replace")
            cls.packages = os.path.join(cls.work, "packages")
            run([CPACK, "-B", cls.packages, "--config", os.path.join(build, "CPackConfig.cmake")], env=environment)
            # The builder's own time wins: SOURCE_DATE_EPOCH when the packages are made.
            cls.dated = os.path.join(cls.work, "dated")
            run([CPACK, "-B", cls.dated, "--config", os.path.join(build, "CPackConfig.cmake")],
                env=dict(environment, SOURCE_DATE_EPOCH="1000000000"))
        finally:
            os.umask(umask)
        cls.files = os.listdir(cls.packages)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def package(self, suffix, folder=None):
        folder = folder or self.packages
        found = [name for name in os.listdir(folder) if name.endswith(suffix)]
        self.assertEqual(len(found), 1, found)
        return os.path.join(folder, found[0])

    def test_the_package_unpacks_into_usr_and_runs(self):
        package = self.package(".deb")
        self.assertRegex(os.path.basename(package), rf"^resist_{re.escape(VERSION)}_[a-z0-9]+\.deb$")
        fields = {field: words(["dpkg-deb", "-f", package, field]).strip()
                  for field in ["Package", "Version", "Maintainer", "Section", "Description", "Depends"]}
        self.assertEqual(fields["Package"], "resist")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "utils")
        self.assertTrue(fields["Maintainer"])
        self.assertIn("status-ailment resistance", fields["Description"].lower())
        self.assertIn("libc6", fields["Depends"], "linked dynamically, with what it needs computed")

        root = os.path.join(self.work, "root")
        run(["dpkg-deb", "-x", package, root])
        self.check_tree(root, "/usr", debian=True)
        self.assertEqual(os.listdir(root), ["usr"])
        if shutil.which("dpkg-gencontrol"):
            self.assertEqual(words(["dpkg-deb", "-f", package, "Installed-Size"]).strip(), dpkg_installed_size(root),
                             "Installed-Size as dpkg counts the files")

    def test_the_packages_are_sorted_owned_by_root_and_have_fixed_modes_and_times(self):
        contents = run(["dpkg-deb", "--fsys-tarfile", self.package(".deb")]).stdout
        with tarfile.open(fileobj=io.BytesIO(contents)) as data:
            assert_packed_as_root(self, tar_entries(data))
        members = words(["ar", "tv", self.package(".deb")]).splitlines()
        self.assertEqual(len(members), 3)
        for member in members:
            self.assertRegex(member, r"^rw-r--r-- 0/0 ")
        with tarfile.open(self.package(".tar.gz")) as tarball:
            assert_packed_as_root(self, tar_entries(tarball))
            self.assertTrue(all(member.uname == member.gname == "root" for member in tarball.getmembers()))

    def test_source_date_epoch_when_packing_wins(self):
        with tarfile.open(self.package(".tar.gz", self.dated)) as tarball:
            self.assertEqual({member.mtime for member in tarball.getmembers()}, {1000000000})
        contents = run(["dpkg-deb", "--fsys-tarfile", self.package(".deb", self.dated)]).stdout
        with tarfile.open(fileobj=io.BytesIO(contents)) as data:
            self.assertEqual({member.mtime for member in data.getmembers()}, {1000000000})

    def test_the_build_with_debians_flags_warns_of_nothing(self):
        self.assertIn("resist-utf8", self.built)
        self.assertEqual([line for line in self.built.splitlines() if "warning:" in line], [])

    def test_each_package_has_its_sha256_beside_it(self):
        for suffix in [".deb", ".tar.gz"]:
            package = self.package(suffix)
            with open(package, "rb") as packed, open(package + ".sha256", encoding="ascii") as checksum:
                self.assertEqual(checksum.read().split(),
                                 [hashlib.sha256(packed.read()).hexdigest(), os.path.basename(package)])

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_no_warning_and_nothing_of_hardening(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", "-I", "--pedantic", self.package(".deb")],
                              capture_output=True, timeout=300, env=dict(os.environ, LC_ALL="C"))
        said = done.stdout.decode() + done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        if compiled_by_clang():  # see hardening_check
            said = said.replace("hardening-no-fortify-functions", "")
        for tag in ["hardening-", "binary-has-unneeded-section", "non-standard-dir-perm"]:
            self.assertNotIn(tag, said)

    @unittest.skipUnless(shutil.which("hardening-check"), "hardening-check (Debian's devscripts) is not installed")
    def test_the_programs_are_hardened_as_distributions_build_them(self):
        root = os.path.join(self.work, "hardened")
        run(["dpkg-deb", "-x", self.package(".deb"), root])
        for program in assert_built_as_distributions_build(self, root):
            self.assertNotIn(".comment", words(["readelf", "-S", "-W", program]))

    @unittest.skipUnless(EDITS_LINES, NO_TERMINFO)
    def test_the_package_and_the_tarball_link_the_systems_terminfo(self):
        self.assertIn("libtinfo", words(["dpkg-deb", "-f", self.package(".deb"), "Depends"]))
        root = os.path.join(self.work, "linked")
        with tarfile.open(self.package(".tar.gz")) as tarball:
            tarball.extractall(root)
        for program in glob.glob(os.path.join(root, "*", "bin", "*")):
            with self.subTest(os.path.basename(program)):
                self.assertRegex(words(["readelf", "-d", program]), r"\(NEEDED\).*\[libtinfo\.so")

    def test_the_tarball_holds_the_install_tree(self):
        root = os.path.join(self.work, "unpacked")
        with tarfile.open(self.package(".tar.gz")) as tarball:
            tarball.extractall(root)
        top = f"resist-{VERSION}-linux-x86_64"
        self.assertEqual(os.listdir(root), [top])
        self.check_tree(root, top)


@unittest.skipUnless(shutil.which("dpkg-buildflags") and shutil.which("hardening-check"),
                     "dpkg-buildflags and hardening-check (Debian's dpkg-dev and devscripts) are not installed")
class debhelper(unittest.TestCase):
    """The programs as a distribution builds them: debhelper's flags (dpkg-buildflags
    with every hardening feature, CPPFLAGS joined to CXXFLAGS), the build type None,
    CMake's default generator, no preset."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        flags = run(["dpkg-buildflags", "--export=sh"], env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all"))
        cls.flags = dict(line.removeprefix("export ").split("=", 1) for line in flags.stdout.decode().splitlines())
        cls.flags = {name: value.strip('"') for name, value in cls.flags.items()}
        environment = {name: value for name, value in os.environ.items() if name != "CMAKE_GENERATOR"}
        environment.update(CXXFLAGS=f"{cls.flags['CXXFLAGS']} {cls.flags['CPPFLAGS']}", LDFLAGS=cls.flags["LDFLAGS"])
        build = os.path.join(cls.work, "build")
        run([CMAKE, "-S", SOURCE, "-B", build, "-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=None",
             "-DCMAKE_INSTALL_PREFIX=/usr", "-DBUILD_TESTING=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
             *COMPILER_OPTIONS], env=environment)
        run([CMAKE, "--build", build, "--parallel", str(JOBS)], env=environment)
        cls.root = os.path.join(cls.work, "root")
        run([CMAKE, "--install", build, "--strip"], env=dict(environment, DESTDIR=cls.root))
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
            cls.commands = [entry["command"] for entry in json.load(commands)]
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            cls.cache = cache.read()
        cls.tests = words([os.path.join(os.path.dirname(CMAKE), "ctest"), "--test-dir", build, "-N"])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_the_compiler_gets_the_packagers_flags_and_none_of_ours_that_would_beat_them(self):
        self.assertTrue(self.commands)
        for command in self.commands:
            self.assertIn(self.flags["CXXFLAGS"], command)
            for ours in ["-O3", "-Werror ", "-Werror=", "-static"]:
                self.assertNotIn(ours, command.replace("-Werror=format-security", ""))
        self.assertIn("RESIST_STATIC:BOOL=OFF", self.cache)

    def test_the_programs_are_dynamic_position_independent_and_hardened(self):
        assert_built_as_distributions_build(self, self.root)

    def test_build_testing_off_builds_and_registers_no_test(self):
        self.assertIn("Total Tests: 0", self.tests)
        for command in self.commands:
            self.assertNotIn("/tests/", command.replace(SOURCE, ""))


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


def checkout_copy(folder):
    """A copy of the source tree in `folder` as a clone with the work in it has
    it: the files and the history."""
    exported_copy(folder)
    shutil.copytree(os.path.join(SOURCE, ".git"), os.path.join(folder, ".git"), symlinks=True)


def other_history(folder):
    """Makes `folder` the work tree of another project's history, one commit of
    2001, as a distribution's packaging repository or a home folder kept in git."""
    os.makedirs(folder)
    dated = dict(os.environ, GIT_AUTHOR_DATE="2001-09-09T01:46:40Z", GIT_COMMITTER_DATE="2001-09-09T01:46:40Z",
                 GIT_AUTHOR_NAME="packager", GIT_AUTHOR_EMAIL="p@example.org", GIT_COMMITTER_NAME="packager",
                 GIT_COMMITTER_EMAIL="p@example.org")
    run(["git", "init", "-q", folder])
    with open(os.path.join(folder, "README"), "w", encoding="utf-8") as readme:
        readme.write("Another project's files.\n")
    run(["git", "-C", folder, "add", "README"])
    run(["git", "-C", folder, "commit", "-q", "-m", "Another project"], env=dated)


def file_system(path):
    """The type of the file system that path lies on, as the system mounted it."""
    path = os.path.realpath(path)
    best, kind = "", "an unknown file system"
    with open("/proc/self/mounts", encoding="utf-8") as mounts:
        for line in mounts:
            _, point, fs_type = line.split()[:3]
            point = point.replace("\\040", " ")
            if (path == point or path.startswith(point.rstrip("/") + "/")) and len(point) >= len(best):
                best, kind = point, fs_type
    return kind


def other_file_system(path):
    """A folder on another file system than path's, that every user may write in
    (a tmpfs, as /dev/shm is on Linux), or None where there is none: then
    path's folder."""
    for folder in ["/dev/shm", os.environ.get("XDG_RUNTIME_DIR") or "/run/shm", tempfile.gettempdir()]:
        if os.path.isdir(folder) and os.access(folder, os.W_OK) and os.stat(folder).st_dev != os.stat(path).st_dev:
            return folder
    return None


def give_tree(folder, uid, gid):
    """Gives `folder` and all it holds to user `uid` and group `gid`."""
    os.chown(folder, uid, gid)
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            os.chown(os.path.join(top, name), uid, gid, follow_symlinks=False)


def mingw_compiler():
    return shutil.which("x86_64-w64-mingw32-g++-posix") or shutil.which("x86_64-w64-mingw32-g++")


def another_user():
    """How to run a command as a user other than this one, with its umask, and
    that user's name: as root, the user nobody; otherwise root in a user
    namespace of one's own, where the system allows it; else None."""
    if os.geteuid() == 0:
        return {"user": 65534, "group": 65534, "extra_groups": []}, [], "nobody"
    if shutil.which("unshare") and subprocess.run(["unshare", "-r", "true"], capture_output=True).returncode == 0:
        return {}, ["unshare", "-r"], "root in a user namespace"
    return None


# What a build's host may have set that the builds of these tests must not take:
# a distribution's build exports its compiler's and linker's flags, which would
# reach the cross builds, and its own SOURCE_DATE_EPOCH.
HOST_SETTINGS = ("SOURCE_DATE_EPOCH", "CMAKE_GENERATOR", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")

def host_cleared():
    """This process's environment without what HOST_SETTINGS names."""
    return {name: value for name, value in os.environ.items() if name not in HOST_SETTINGS}


# The locale, time zone and job count of each build: the first as CI has them,
# the second as a Korean or French desktop might (Asia/Seoul as POSIX spells it,
# which needs no time zone files).
FIRST_BUILDER = {"locale": {"LC_ALL": "C"}, "TZ": "UTC0", "jobs": 1, "umask": 0o022}
SECOND_BUILDER = {"locale": {"LANG": "fr_FR.UTF-8", "LC_TIME": "ko_KR.UTF-8"}, "TZ": "KST-9",
                  "jobs": JOBS, "umask": 0o077}


class TwoBuilds:
    """Two builds of one source, with no SOURCE_DATE_EPOCH set, that differ in
    everything a builder may differ in: the first from an exported copy inside
    another project's history, with umask 022, this user, UTC, the C locale and
    one job; the second a second later from a checkout at another path, on
    another file system where there is one (a tmpfs), with umask 077, another
    user, Asia/Seoul's time, a French and Korean locale and as many jobs as
    these tests may take. Every package and program the same to the byte."""

    def build(self, source, builder, steps, user=None):
        """Runs `steps` in `source` as `builder` has it, as `user` (see another_user)."""
        environment = {name: value for name, value in os.environ.items()
                       if name not in HOST_SETTINGS + ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_TIME", "TZ")}
        environment.update(builder["locale"], TZ=builder["TZ"], CMAKE_BUILD_PARALLEL_LEVEL=str(builder["jobs"]))
        options, prefix = {}, []
        if user:
            options, prefix, _ = user
            environment["HOME"] = os.path.join(source, "home")
            os.makedirs(environment["HOME"])
            if options:
                give_tree(source, options["user"], options["group"])
        for step in steps:
            run(prefix + step, cwd=source, env=environment, umask=builder["umask"], **options)

    def builds(self, steps, outputs):
        user = another_user()
        if not user:
            print("No other user to build as here: both builds are this user's.")
        made = []
        with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory(dir=other_file_system(work)) as other:
            os.chmod(work, 0o755)
            os.chmod(other, 0o755)
            print(f"The first copy on {file_system(work)}, the second on {file_system(other)}.")
            first = os.path.join(work, "packaging", "resist")
            other_history(os.path.dirname(first))
            exported_copy(first)
            second = os.path.join(other, "a longer path", "to another copy", "resist")
            checkout_copy(second)
            # The other user must reach the copy, whatever the umask of this test.
            for folder in [os.path.dirname(os.path.dirname(second)), os.path.dirname(second)]:
                os.chmod(folder, 0o755)
            for source, builder, as_user in [(first, FIRST_BUILDER, None), (second, SECOND_BUILDER, user)]:
                self.build(source, builder, steps, as_user)
                found = {}
                for pattern in outputs:
                    paths = glob.glob(os.path.join(source, pattern))
                    self.assertEqual(len(paths), 1, f"{pattern}: {paths}")
                    with open(paths[0], "rb") as made_file:
                        found[pattern] = made_file.read()
                made.append(found)
                time.sleep(1.1)
        for name in outputs:
            with self.subTest(name):
                self.assertTrue(made[0][name])
                self.assertEqual(made[0][name], made[1][name], f"{name} differs between the two builds")


BUILDS_FROM_COPIES = IS_CHECKOUT and shutil.which("ninja")
NO_COPIES = "a git checkout and Ninja are needed to build the presets from copies"


@unittest.skipUnless(BUILDS_FROM_COPIES, NO_COPIES)
@unittest.skipUnless(shutil.which("dpkg-shlibdeps"), "dpkg-shlibdeps, which the Debian package needs, is not installed")
class reproducible(TwoBuilds, unittest.TestCase):
    def test_the_package_preset_gives_the_same_deb_and_tarball(self):
        self.builds(PACKAGE_STEPS, PACKAGE_OUTPUTS)


@unittest.skipUnless(BUILDS_FROM_COPIES, NO_COPIES)
@unittest.skipUnless(mingw_compiler() and shutil.which("icotool") and shutil.which("rsvg-convert"),
                     "MinGW-w64, icotool and rsvg-convert, which the Windows programs need, are not installed")
class reproducible_windows(TwoBuilds, unittest.TestCase):
    def test_the_windows_build_gives_the_same_zip_and_programs(self):
        self.builds(WINDOWS_STEPS, WINDOWS_OUTPUTS)


# The package preset's build and packages, and the Windows build's, as steps
# from a source tree and what they make.
PACKAGE_STEPS = [[CMAKE, "--preset", "package"], [CMAKE, "--build", "--preset", "package"],
                 [CPACK, "--preset", "package"]]
PACKAGE_OUTPUTS = ["build/package/*.deb", "build/package/*.tar.gz", "build/package/*.deb.sha256",
                   "build/package/*.tar.gz.sha256"]
WINDOWS_STEPS = [[CMAKE, "--preset", "windows", "-DBUILD_TESTING=OFF"], [CMAKE, "--build", "--preset", "windows"],
                 [CPACK, "--preset", "windows"]]
WINDOWS_OUTPUTS = ["build/windows/*.zip", "build/windows/*.zip.sha256", "build/windows/resist.exe",
                   "build/windows/resist-utf8.exe"]


def can_mount_disorderfs():
    """Whether disorderfs, which reprotest shuffles folders with, mounts here."""
    if not (shutil.which("disorderfs") and shutil.which("fusermount")):
        return False
    with tempfile.TemporaryDirectory() as work:
        folder, view = os.path.join(work, "folder"), os.path.join(work, "view")
        os.makedirs(folder)
        os.makedirs(view)
        try:
            mounted = subprocess.run(["disorderfs", "--quiet", folder, view], capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return False
        if mounted.returncode != 0:
            return False
        subprocess.run(["fusermount", "-u", view], capture_output=True, timeout=30)
        return True


def runs_here(command):
    """Whether command's tool is installed and the command succeeds here: faketime
    needs shared memory, and a user namespace of one's own (reprotest's other
    host name) is refused in a chroot."""
    return bool(shutil.which(command[0])) and subprocess.run(command, capture_output=True, timeout=30).returncode == 0


@unittest.skipUnless(IS_CHECKOUT and shutil.which("reprotest"), "reprotest, and a git checkout to copy, are needed")
class reprotest(unittest.TestCase):
    """Debian's reprotest builds the packages twice from an exported copy, varying
    what it can vary here, and compares them with diffoscope."""

    def test_reprotest_finds_the_packages_reproducible(self):
        steps = []
        if shutil.which("dpkg-shlibdeps"):
            steps.append(PACKAGE_STEPS)
        if mingw_compiler() and shutil.which("icotool") and shutil.which("rsvg-convert"):
            steps.append(WINDOWS_STEPS)
        command = " && ".join(" ".join(f"'{word}'" for word in step) for group in steps for step in group)
        outputs = " ".join(pattern for group, patterns in [(PACKAGE_STEPS, PACKAGE_OUTPUTS),
                                                           (WINDOWS_STEPS, WINDOWS_OUTPUTS)]
                           if group in steps for pattern in patterns)
        off = {"user_group": "other users need setting up"}
        if os.geteuid() != 0:
            off["domain_host"] = "another host name needs root"
        elif not runs_here(["unshare", "-r", "--uts", "true"]):
            off["domain_host"] = "another host name needs a user namespace, which this system refuses"
        if not can_mount_disorderfs():
            off["fileordering"] = "shuffled folders need disorderfs and FUSE"
        if not runs_here(["faketime", "+1days", "true"]):
            off["time"] = "other times need faketime, and somewhere to keep its semaphores (/dev/shm)"
        print("Not varied:", "; ".join(f"{name}, as {reason}" for name, reason in off.items()))
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "resist")
            exported_copy(source)
            done = subprocess.run(["reprotest", "--vary=" + ",".join(f"-{name}" for name in off),
                                   "--store-dir", os.path.join(work, "differences"), "-s", source, command, outputs],
                                  capture_output=True, timeout=1500, cwd=work,
                                  env={name: value for name, value in os.environ.items() if name not in HOST_SETTINGS})
        said = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
        self.assertEqual(done.returncode, 0, said[-20000:])
        self.assertIn("Reproduction successful", said)


@unittest.skipUnless(IS_CHECKOUT, "a git checkout is needed to copy the source")
class arch(unittest.TestCase):
    """The programs as Arch builds them: its flags, which keep assert (no
    -DNDEBUG) and, with makepkg's debug option, add debug information and map
    the paths of its source folder to where the debug package keeps the
    sources; the build type None, at two paths. No program holds a path of its
    source or its build, stripped or not, the debug information names its
    sources under Arch's map, and the stripped programs are the same to the
    byte."""

    def test_no_program_holds_the_path_of_its_source_or_its_build(self):
        x86 = os.uname().machine == "x86_64"
        flags = ("-march=x86-64 -mtune=generic " if x86 else "") + (
            "-O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security "
            "-fstack-clash-protection " + ("-fcf-protection " if x86 else "") +
            "-fno-omit-frame-pointer -Wp,-D_GLIBCXX_ASSERTIONS -g")
        environment = host_cleared()
        environment.update(LDFLAGS="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now")
        stripped = []
        with tempfile.TemporaryDirectory() as work:
            # Two paths of other lengths, as two builders' makepkg folders (no
            # blank: flags are split at blanks); the source is src/resist in each.
            for place in ["src/resist", "a-longer-path/to/src/resist"]:
                source = os.path.join(work, place)
                exported_copy(source)
                # makepkg's $srcdir, which its debug option maps.
                environment["CXXFLAGS"] = f"{flags} -ffile-prefix-map={os.path.dirname(source)}=/usr/src/debug/resist"
                build = os.path.join(source, "build")
                run([CMAKE, "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_INSTALL_PREFIX=/usr",
                     "-DBUILD_TESTING=OFF", *COMPILER_OPTIONS], env=environment)
                run([CMAKE, "--build", build, "--parallel", str(JOBS)], env=environment)
                root = os.path.join(work, place, "pkg")
                run([CMAKE, "--install", build, "--strip"], env=dict(environment, DESTDIR=root))
                for name in ["resist", "resist-utf8"]:
                    for program in [os.path.join(build, name), os.path.join(root, "usr", "bin", name)]:
                        with self.subTest(program.removeprefix(work)), open(program, "rb") as built:
                            self.assertFalse(work.encode() in built.read(), f"the path {work} is in the program")
                    with open(os.path.join(root, "usr", "bin", name), "rb") as built:
                        stripped.append(hashlib.sha256(built.read()).hexdigest())
                lines = words(["readelf", "--debug-dump=line", os.path.join(build, "resist")])
                self.assertIn(f"/usr/src/debug/resist/{os.path.basename(source)}/model", lines)
        self.assertEqual(stripped[:2], stripped[2:], "the stripped programs of the two builds differ")


@unittest.skipUnless(all(shutil.which(tool) for tool in ["rpmbuild", "rpm", "find-debuginfo", "eu-strip", "cpio"]),
                     "rpmbuild with find-debuginfo (Debian's rpm and debugedit, elfutils and cpio) is not installed")
class rpm(unittest.TestCase):
    """The programs as an rpm distribution packs them, with Fedora's flags and a
    debug package: find-debuginfo rewrites the build's paths in the debug
    information and collects every source file they name into the
    debugsource package, which it can do only where the paths are the build's."""

    # The package's build recipe, as rpmbuild reads it. rpm 4.20 and later make
    # the debug package by themselves (_enable_debug_packages), older ones where
    # the recipe asks.
    RECIPE = """\
%global _debugsource_packages 1
%global optflags {flags}
Name: resist
Version: {version}
Release: 1
Summary: Status-ailment resistance calculator
License: MIT
Source0: resist-%{{version}}.tar.gz
%description
An interactive calculator for a game character's status-ailment resistance.
%{{!?_enable_debug_packages:%debug_package}}
%prep
%setup -q
%build
export CXXFLAGS="%{{optflags}}" LDFLAGS="-Wl,-z,relro -Wl,-z,now"
cmake -S . -B build -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
cmake --build build
%install
DESTDIR=%{{buildroot}} cmake --install build
%files
/usr/bin/resist
/usr/bin/resist-utf8
/usr/share/man/man1/resist.1*
/usr/share/man/man1/resist-utf8.1*
/usr/share/doc/resist/
"""
    # Fedora's, but for LTO's jobs (Fedora's -flto=auto takes as many as there are
    # processors): as many as these tests may take.
    FEDORA_FLAGS = (f"-O2 -flto={JOBS} -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall "
                    "-Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS "
                    "-fstack-protector-strong -fasynchronous-unwind-tables -fstack-clash-protection "
                    "-fno-omit-frame-pointer")

    @unittest.skipUnless(IS_CHECKOUT, "a git checkout is needed to know the source's files")
    def test_the_debugsource_package_holds_every_source_the_programs_were_compiled_from(self):
        with tempfile.TemporaryDirectory() as work:
            with tarfile.open(os.path.join(work, f"resist-{VERSION}.tar.gz"), "w:gz") as tarball:
                for name in source_files():
                    tarball.add(os.path.join(SOURCE, name), f"resist-{VERSION}/{name}")
            recipe = os.path.join(work, "resist-rpm.txt")
            with open(recipe, "w", encoding="utf-8") as file:
                file.write(self.RECIPE.format(flags=self.FEDORA_FLAGS, version=VERSION))
            # find-debuginfo takes as many jobs as rpm allows it.
            run(["rpmbuild", "--define", f"_topdir {work}/top", "--define", f"_sourcedir {work}",
                 "--define", f"_smp_build_ncpus {JOBS}", "-bb", recipe], env=host_cleared())
            packages = glob.glob(os.path.join(work, "top", "RPMS", "*", "resist-debugsource-*.rpm"))
            self.assertEqual(len(packages), 1, packages)
            listed = words(["rpm", "-qlp", packages[0]])
        for source in ["model/resistance.cpp", "io/reader.cpp", "dialogue/dialogue.cpp", "console/main.cpp",
                       "reports/texts.cpp", "build/cp949/reports/texts.cpp"]:
            self.assertIn(f"/usr/src/debug/resist-{VERSION}-1.", listed)
            self.assertRegex(listed, rf"/usr/src/debug/resist-[^/]+/{re.escape(source)}\n", source)


@unittest.skipUnless(os.environ.get("RESIST_TARGET") == "windows", "the ZIP is the Windows build's package")
class zip_for_windows(unittest.TestCase):
    """The ZIP as a Windows user unpacks it, and what Explorer shows of its programs."""

    top = f"resist-{VERSION}-windows-x86_64/"

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        run([CPACK, "-G", "ZIP", "-B", cls.work, "--config", os.path.join(BUILD, "CPackConfig.cmake")],
            env={name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"})
        cls.zip = os.path.join(cls.work, f"resist-{VERSION}-windows-x86_64.zip")
        with zipfile.ZipFile(cls.zip) as archive:
            cls.names = archive.namelist()
            cls.entries = archive.infolist()
            cls.files = {name.removeprefix(cls.top): archive.read(name) for name in cls.names if not name.endswith("/")}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_it_unpacks_into_one_folder_with_the_programs_a_readme_a_notice_and_the_licence(self):
        self.assertTrue(all(name.startswith(self.top) for name in self.names), self.names)
        self.assertEqual(sorted(self.files), ["LICENSE.txt", "NOTICE.txt", "README.txt", "resist-utf8.exe", "resist.exe"])
        self.assertEqual(self.files["LICENSE.txt"].decode("utf-8"), LICENCE.replace("\n", "\r\n"))

    def test_its_entries_are_sorted_owned_by_no_one_and_timed_at_the_release_in_utc(self):
        # No extra fields: no owner, and no time but the one in UTC.
        self.assertEqual([entry.filename for entry in self.entries if entry.extra], [])
        assert_packed_as_root(self, [(entry.filename, entry.external_attr >> 16, 0, 0,
                                      int(datetime.datetime(*entry.date_time, tzinfo=datetime.timezone.utc).timestamp()),
                                      entry.is_dir()) for entry in self.entries])
        with open(self.zip, "rb") as packed, open(self.zip + ".sha256", encoding="ascii") as checksum:
            self.assertEqual(checksum.read().split(), [hashlib.sha256(packed.read()).hexdigest(),
                                                       os.path.basename(self.zip)])

    def test_the_readme_says_how_to_start_and_end_the_programs(self):
        readme = self.files["README.txt"].decode("utf-8")
        for words_of_it in ["Double-click", "PowerShell", "resist.exe < ", "Ctrl+Z", "Enter", "더블클릭"]:
            self.assertIn(words_of_it, readme)

    def test_the_texts_have_windows_line_ends_and_notepad_reads_the_readme_as_utf8(self):
        for name in ["LICENSE.txt", "NOTICE.txt", "README.txt"]:
            text = self.files[name]
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
        readme = self.files["README.txt"]
        # Notepad takes a file for UTF-8 by its byte order mark on every Windows.
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"))
        self.assertIn("상태이상내성 계산기", readme.decode("utf-8"))
        notice = self.files["NOTICE.txt"].decode("ascii")
        for part in ["winpthreads", "MinGW-w64 runtime", "GCC Runtime Library Exception", "Lucent Technologies"]:
            self.assertIn(part, notice)

    @unittest.skipUnless(shutil.which("wrestool") and shutil.which("icotool"), "icoutils is not installed")
    def test_each_program_has_a_version_an_icon_and_a_manifest(self):
        for program, encoding in [("resist.exe", "CP949"), ("resist-utf8.exe", "UTF-8")]:
            with self.subTest(program):
                path = os.path.join(self.work, program)
                with open(path, "wb") as out:
                    out.write(self.files[program])
                listed = run(["wrestool", "-l", path]).stdout.decode()
                for kind in ["type=version", "type=group_icon", "--type=24 "]:
                    self.assertIn(kind, listed)
                resource = run(["wrestool", "-x", "--raw", "--type=16", path]).stdout
                # The binary version Explorer's details show, after VS_FIXEDFILEINFO's
                # signature and its structure's version: four numbers, a release's padded
                # with zeros.
                fixed = resource.index(struct.pack("<I", 0xFEEF04BD)) + 8
                most, least = struct.unpack_from("<II", resource, fixed)
                numbers = [int(part) for part in VERSION.split(".")] + [0, 0, 0]
                self.assertEqual([most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF], numbers[:4])
                strings = resource.decode("utf-16-le", "replace")
                for value in ["resist", program, LICENCE.splitlines()[2], f"파이프에는 {encoding}"]:
                    self.assertIn(value, strings)
                self.assertRegex(strings, f"FileVersion\\W+{re.escape(VERSION)}")
                manifest = run(["wrestool", "-x", "--raw", "--type=24", path]).stdout.decode("utf-8")
                self.assertIn('level="asInvoker"', manifest)
                self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", manifest, "Windows 10 and 11")
                icon = os.path.join(self.work, program + ".ico")
                with open(icon, "wb") as out:
                    out.write(run(["wrestool", "-x", "--type=14", path]).stdout)
                sizes = sorted(int(width) for width in re.findall(r"--width=(\d+)", run(["icotool", "-l", icon]).stdout.decode()))
                self.assertEqual(sizes, [16, 24, 32, 48, 64, 256])


class folders_named_whole(installed_tree):
    """A build whose install folders are named whole, as Nix and Guix name them:
    installed, stripped and packed where they say, under DESTDIR alone."""

    FOLDERS = {"bin": "/opt/resist/bin", "man": "/opt/resist/man", "doc": "/opt/resist/doc"}

    def test_install_strip_and_the_packages_put_the_files_where_the_folders_say(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            run([CMAKE, "-S", SOURCE, "-B", build, "-DBUILD_TESTING=OFF", "-DCMAKE_BUILD_TYPE=None",
                 "-DCMAKE_INSTALL_PREFIX=/opt/resist", "-DCMAKE_INSTALL_BINDIR=/opt/resist/bin",
                 "-DCMAKE_INSTALL_MANDIR=/opt/resist/man", "-DCMAKE_INSTALL_DOCDIR=/opt/resist/doc",
                 *COMPILER_OPTIONS], env=dict(host_cleared(), CXXFLAGS="-O2 -g"))
            run([CMAKE, "--build", build], env=host_cleared())
            root = os.path.join(work, "root")
            run([CMAKE, "--install", build, "--strip"], env=dict(host_cleared(), DESTDIR=root))
            self.check_tree(root, "/opt/resist", folders=self.FOLDERS)
            self.assertEqual(os.listdir(root), ["opt"])
            self.assertNotIn(".debug_info", words(["readelf", "-S", "-W", os.path.join(root, "opt/resist/bin/resist")]))
            packages = os.path.join(work, "packages")
            run([CPACK, "-B", packages, "--config", os.path.join(build, "CPackConfig.cmake")], env=host_cleared())
            tarball = glob.glob(os.path.join(packages, "*.tar.gz"))
            self.assertEqual(len(tarball), 1, os.listdir(packages))
            with tarfile.open(tarball[0]) as packed:
                names = packed.getnames()
            for name in ["bin/resist", "man/man1/resist.1", "doc/LICENSE"]:
                self.assertTrue(any(packed_name.endswith("/opt/resist/" + name) for packed_name in names), name)
            if shutil.which("dpkg-deb") and glob.glob(os.path.join(packages, "*.deb")):
                listed = words(["dpkg-deb", "-c", glob.glob(os.path.join(packages, "*.deb"))[0]])
                for name in ["./opt/resist/bin/resist", "./opt/resist/man/man1/resist.1.gz", "./opt/resist/doc/copyright"]:
                    self.assertIn(name, listed)


class without_dpkg(unittest.TestCase):
    """Where dpkg or dpkg-shlibdeps is missing (on Fedora, say), no Debian
    package is made, and the configure says why; the tarball still is."""

    def test_the_packages_are_the_tarball_alone(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            said = words([CMAKE, "-S", SOURCE, "-B", build, "-DBUILD_TESTING=OFF", "-DRESIST_DPKG_SHLIBDEPS=OFF",
                          *COMPILER_OPTIONS], env=host_cleared())
            self.assertIn("No Debian package: it needs dpkg and dpkg-shlibdeps", said)
            run([CMAKE, "--build", build], env=host_cleared())
            packages = os.path.join(work, "packages")
            run([CPACK, "-B", packages, "--config", os.path.join(build, "CPackConfig.cmake")], env=host_cleared())
            made = sorted(name for name in os.listdir(packages) if os.path.isfile(os.path.join(packages, name)))
            self.assertEqual(made, [f"resist-{VERSION}-linux-{os.uname().machine}.tar.gz",
                                    f"resist-{VERSION}-linux-{os.uname().machine}.tar.gz.sha256"])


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


@unittest.skipUnless(shutil.which("mandoc"), "mandoc, which checks manual pages, is not installed")
class manual(unittest.TestCase):
    def test_the_manual_page_as_built_is_clean_for_mandoc(self):
        folder = os.path.join(SOURCE, "packaging")
        self.assertEqual([name for name in os.listdir(folder) if name.endswith(".1")], ["resist.1"])
        done = subprocess.run(["mandoc", "-Tlint", "-Wstyle", os.path.join(BUILD, "man", "resist.1")],
                              capture_output=True, timeout=60, env=dict(os.environ, LC_ALL="C"))
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, b""))


if __name__ == "__main__":
    unittest.main()

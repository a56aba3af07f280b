"""What a user installs and a distribution takes: the programs, the manual page
and the licence under an install prefix; the Debian package and the tarball as
the package preset builds them, hardened, checked by lintian, unpacked into an
empty root and run; the programs as a distribution builds them (debhelper's
way); the packages and programs of two builds at other paths and times, byte
for byte; the Windows ZIP and what Explorer shows of its programs; and lint of
the manual page's source.

RESIST_SOURCE_DIR is the source tree and RESIST_BUILD_DIR the build to install
from; CMAKE_COMMAND and CPACK_COMMAND are the tools of that build, and
CMAKE_GENERATOR and CMAKE_CXX_COMPILER what it was made with. A suite whose tools
this machine lacks is skipped.
"""

import glob
import gzip
import json
import os
import re
import shutil
import subprocess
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
with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as project_file:
    VERSION = re.search(r"^project\(resist VERSION ([0-9.]+)", project_file.read(), re.M).group(1)


# The compiler the build was made with, given to the builds the tests make.
COMPILER = os.environ.get("CMAKE_CXX_COMPILER")
COMPILER_OPTIONS = [f"-DCMAKE_CXX_COMPILER={COMPILER}"] if COMPILER else []


def run(command, **options):
    return subprocess.run(command, capture_output=True, check=True, timeout=600, **options)


def start_files_carry_cet_marks():
    """Whether this system's C start files are marked for control-flow protection
    (IBT and shadow stacks): a program linked here carries the marks only then,
    however its own code was compiled. Debian 12's are not; Ubuntu's and Fedora's are."""
    start = run([COMPILER or "c++", "-print-file-name=Scrt1.o"]).stdout.decode().strip()
    return "x86 feature: IBT, SHSTK" in run(["readelf", "-n", start]).stdout.decode()


def compiled_by_clang():
    return "clang" in run([COMPILER or "c++", "--version"]).stdout.decode()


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
    done = subprocess.run(["hardening-check", *options, *programs], capture_output=True, timeout=120)
    test.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())


def is_dynamic_pie(program):
    """Whether `program` is a position-independent program that the system's
    loader links: an ELF file of type DYN with an interpreter."""
    header = run(["readelf", "-h", "-l", program]).stdout.decode()
    return "DYN (Position-Independent Executable file)" in header and "Requesting program interpreter" in header


def assert_built_as_distributions_build(test, root):
    """Fails `test` unless both programs installed under `root`/usr are dynamic,
    position-independent and hardened (see hardening_check); returns their paths."""
    programs = [os.path.join(root, "usr", "bin", name) for name in ["resist", "resist-utf8"]]
    for program in programs:
        test.assertTrue(is_dynamic_pie(program), program)
    hardening_check(test, programs)
    return programs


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
            self.assertTrue(changelog.readline().startswith(f"resist ({VERSION}) "))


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
        run([CMAKE, "--preset", "package", "-B", build, "-G", os.environ["CMAKE_GENERATOR"], *COMPILER_OPTIONS],
            cwd=SOURCE)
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
        self.assertRegex(os.path.basename(package), rf"^resist_{re.escape(VERSION)}_[a-z0-9]+\.deb$")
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
    def test_lintian_finds_no_error_no_warning_and_nothing_of_hardening(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", "-I", "--pedantic", self.package(".deb")],
                              capture_output=True, timeout=300)
        said = done.stdout.decode() + done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        if compiled_by_clang():  # see hardening_check
            said = said.replace("hardening-no-fortify-functions", "")
        for tag in ["hardening-", "binary-has-unneeded-section"]:
            self.assertNotIn(tag, said)

    @unittest.skipUnless(shutil.which("hardening-check"), "hardening-check (Debian's devscripts) is not installed")
    def test_the_programs_are_hardened_as_distributions_build_them(self):
        root = os.path.join(self.work, "hardened")
        run(["dpkg-deb", "-x", self.package(".deb"), root])
        for program in assert_built_as_distributions_build(self, root):
            self.assertNotIn(".comment", run(["readelf", "-S", "-W", program]).stdout.decode())

    def test_the_tarball_holds_the_programs_and_the_licence(self):
        with tarfile.open(self.package(".tar.gz")) as tarball:
            top = f"resist-{VERSION}-linux-x86_64/"
            names = tarball.getnames()
            for name in ["bin/resist", "bin/resist-utf8", "share/man/man1/resist.1.gz",
                         "share/man/man1/resist-utf8.1.gz", "share/doc/resist/changelog.gz"]:
                self.assertIn(top + name, names)
            copyright_file = tarball.extractfile(top + "share/doc/resist/copyright")
            self.assertEqual(copyright_file.read().decode("utf-8"), LICENCE)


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
             "-DCMAKE_INSTALL_PREFIX=/usr", "-DRESIST_TESTS=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
             *COMPILER_OPTIONS], env=environment)
        run([CMAKE, "--build", build, "--parallel"], env=environment)
        cls.root = os.path.join(cls.work, "root")
        run([CMAKE, "--install", build, "--strip"], env=dict(environment, DESTDIR=cls.root))
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
            cls.commands = [entry["command"] for entry in json.load(commands)]
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            cls.cache = cache.read()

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


def source_copy(folder):
    """A copy of the source tree in `folder`, as a clone with the work in it has it:
    every file git knows or would take, and its history, without the builds."""
    files = run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"]).stdout
    for name in files.decode().split("\0"):
        if name and os.path.isfile(os.path.join(SOURCE, name)):
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, name), os.path.join(folder, name), follow_symlinks=False)
    shutil.copytree(os.path.join(SOURCE, ".git"), os.path.join(folder, ".git"), symlinks=True)


def mingw_compiler():
    return shutil.which("x86_64-w64-mingw32-g++-posix") or shutil.which("x86_64-w64-mingw32-g++")


@unittest.skipUnless(os.path.isdir(os.path.join(SOURCE, ".git")) and shutil.which("git") and shutil.which("ninja"),
                     "a git checkout, git and Ninja are needed to build the presets from copies")
class reproducible(unittest.TestCase):
    """Two builds of one source, in two copies at other paths and a second apart,
    with no SOURCE_DATE_EPOCH set: every package and program the same to the byte."""

    def builds(self, steps, outputs):
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("SOURCE_DATE_EPOCH", "CMAKE_GENERATOR", "CXXFLAGS", "LDFLAGS")}
        made = []
        with tempfile.TemporaryDirectory() as work:
            for copy in ["first", "second copy"]:
                source = os.path.join(work, copy)
                source_copy(source)
                for step in steps:
                    run(step, cwd=source, env=environment)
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

    @unittest.skipUnless(shutil.which("dpkg-shlibdeps"), "dpkg-shlibdeps, which the Debian package needs, is not installed")
    def test_the_package_workflow_gives_the_same_deb_and_tarball(self):
        self.builds([[CMAKE, "--workflow", "--preset", "package"]],
                    ["build/package/*.deb", "build/package/*.tar.gz"])

    @unittest.skipUnless(mingw_compiler() and shutil.which("icotool") and shutil.which("rsvg-convert"),
                         "MinGW-w64, icotool and rsvg-convert, which the Windows programs need, are not installed")
    def test_the_windows_build_gives_the_same_zip_and_programs(self):
        self.builds([[CMAKE, "--preset", "windows", "-DRESIST_TESTS=OFF"], [CMAKE, "--build", "--preset", "windows"],
                     [CPACK, "--preset", "windows"]],
                    ["build/windows/*.zip", "build/windows/resist.exe",
                     "build/windows/resist-utf8.exe"])


@unittest.skipUnless(os.environ.get("RESIST_TARGET") == "windows", "the ZIP is the Windows build's package")
class zip_for_windows(unittest.TestCase):
    """The ZIP as a Windows user unpacks it, and what Explorer shows of its programs."""

    top = f"resist-{VERSION}-windows-x86_64/"

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        run([CPACK, "-G", "ZIP", "-B", cls.work, "--config", os.path.join(BUILD, "CPackConfig.cmake")])
        with zipfile.ZipFile(os.path.join(cls.work, f"resist-{VERSION}-windows-x86_64.zip")) as archive:
            cls.names = archive.namelist()
            cls.files = {name.removeprefix(cls.top): archive.read(name) for name in cls.names if not name.endswith("/")}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_it_unpacks_into_one_folder_with_the_programs_a_readme_a_notice_and_the_licence(self):
        self.assertTrue(all(name.startswith(self.top) for name in self.names), self.names)
        self.assertEqual(sorted(self.files), ["LICENSE.txt", "NOTICE.txt", "README.txt", "resist-utf8.exe", "resist.exe"])
        self.assertEqual(self.files["LICENSE.txt"].decode("utf-8"), LICENCE.replace("\n", "\r\n"))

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
                strings = run(["wrestool", "-x", "--raw", "--type=16", path]).stdout.decode("utf-16-le", "replace")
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
    unittest.main()

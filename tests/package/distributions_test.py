"""The programs as distributions build them: with debhelper's flags and
CMake's default generator; with Arch's flags, which keep assert, at two paths;
packed by rpm with Fedora's flags and a debug package; and with the install
folders named whole, as Nix and Guix name them. A suite whose tools this
machine lacks is skipped.
"""

import glob
import hashlib
import json
import os
import re
import shutil
import tarfile
import tempfile
import unittest

from packaged import (CMAKE, COMPILER_OPTIONS, CPACK, IS_CHECKOUT, JOBS, SOURCE, VERSION,
                      assert_built_as_distributions_build, exported_copy, host_cleared, installed_tree, run,
                      source_files, words)


@unittest.skipUnless(shutil.which("dpkg-buildflags") and shutil.which("hardening-check"),
                     "dpkg-buildflags and hardening-check (Debian's dpkg-dev and devscripts) are not installed")
class debhelper(unittest.TestCase):
    """The programs as a distribution builds them: debhelper's flags (dpkg-buildflags
    with every hardening feature, CPPFLAGS joined to CXXFLAGS), the build type None,
    CMake's default generator, no preset."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        # From the source tree, as dpkg-buildpackage runs it: the flags map its path.
        flags = run(["dpkg-buildflags", "--export=sh"], cwd=SOURCE,
                    env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all"))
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


class folders_named_whole(installed_tree, unittest.TestCase):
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


if __name__ == "__main__":
    unittest.main()

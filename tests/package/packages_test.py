"""What a user installs: the programs, the manual page, the licence and the
changelog under an install prefix; the Debian package and the tarball as the
package preset builds them, hardened, checked by lintian, unpacked into an
empty root and run; the tarball alone where dpkg is missing; the Windows ZIP
and what Explorer shows of its programs; and lint of the manual page. A suite
whose tools this machine lacks is skipped.
"""

import datetime
import glob
import hashlib
import io
import os
import re
import shutil
import stat
import struct
import subprocess
import tarfile
import tempfile
import unittest
import zipfile

from packaged import (BUILD, CMAKE, COMPILER_OPTIONS, CPACK, EDITS_LINES, HOST_SETTINGS, LICENCE, NO_TERMINFO,
                      RELEASE_TIME, SOURCE, VERSION, assert_built_as_distributions_build, compiled_by_clang,
                      host_cleared, installed_tree, run, words)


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


class install(installed_tree, unittest.TestCase):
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
class deb(installed_tree, unittest.TestCase):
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

"""The packages and programs of two builds of one source that differ in
everything a builder may differ in, the same to the byte; and the packages as
Debian's reprotest builds and compares them. A suite whose tools this machine
lacks is skipped.
"""

import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from packaged import CMAKE, CPACK, HOST_SETTINGS, IS_CHECKOUT, JOBS, SOURCE, exported_copy, run


def checkout_copy(folder):
    """A copy of the source tree in `folder` as a clone with the work in it has
    it: the files and the history (cloned, since a worktree's .git is a file
    that names its history elsewhere)."""
    run(["git", "clone", "--quiet", "--no-checkout", SOURCE, folder])
    exported_copy(folder)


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


if __name__ == "__main__":
    unittest.main()

"""Writes a package again as the same bytes whoever packs it, wherever and
whenever, as its format allows:
- a gzipped tarball or a ZIP with its entries sorted by name, owned by root (0)
  with no other owner's fields, each at the time SOURCE_DATE_EPOCH names (UTC
  in a ZIP, whose times have no zone and begin in 1980), and the gzip stream
  with no name or time;
- a Debian package (an ar archive) with its members owned by root, mode 0644,
  and its Installed-Size as dpkg-gencontrol counts it from the files (CPack
  adds up the sizes that the file system gives the folders, which differ from
  one file system to another).

    SOURCE_DATE_EPOCH=<seconds> python3 normalize_package.py PACKAGE
"""

import gzip
import io
import math
import os
import re
import sys
import tarfile
import time
import zipfile


def tarball(path, when):
    with tarfile.open(path) as old:
        members = sorted(old.getmembers(), key=lambda member: member.name)
        contents = {member.name: old.extractfile(member).read() for member in members if member.isfile()}
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as stream:
        with tarfile.open(fileobj=stream, mode="w", format=tarfile.PAX_FORMAT) as new:
            for member in members:
                entry = tarfile.TarInfo(member.name)
                entry.type, entry.linkname, entry.mode, entry.mtime = member.type, member.linkname, member.mode, when
                entry.uid = entry.gid = 0
                entry.uname = entry.gname = "root"
                data = contents.get(member.name)
                entry.size = len(data) if data is not None else 0
                new.addfile(entry, io.BytesIO(data) if data is not None else None)
    return out.getvalue()


# The earliest time a ZIP holds: 1980-01-01, UTC. An earlier SOURCE_DATE_EPOCH
# (Guix sets 1) is taken as that.
ZIP_EPOCH = 315532800


def zip_archive(path, when):
    when = max(when, ZIP_EPOCH)
    out = io.BytesIO()
    with zipfile.ZipFile(path) as old, zipfile.ZipFile(out, "w") as new:
        for item in sorted(old.infolist(), key=lambda item: item.filename):
            entry = zipfile.ZipInfo(item.filename, date_time=time.gmtime(when)[:6])
            entry.create_system = 3  # Unix, whose modes the upper half of external_attr holds
            entry.external_attr = item.external_attr
            entry.compress_type = zipfile.ZIP_STORED if item.is_dir() else zipfile.ZIP_DEFLATED
            new.writestr(entry, old.read(item), compresslevel=9)
    return out.getvalue()


# An ar archive's member header: name, time, owner, group, mode, size, magic.
AR_MAGIC = b"!<arch>\n"
AR_FIELDS = {"name": (0, 16), "mtime": (16, 12), "uid": (28, 6), "gid": (34, 6), "mode": (40, 8), "size": (48, 10)}
AR_HEADER = 60


def ar_members(path):
    """The members of the ar archive at path, in order: (name, contents)."""
    with open(path, "rb") as package:
        data = package.read()
    if not data.startswith(AR_MAGIC):
        sys.exit(f"{path}: not an ar archive")
    members = []
    at = len(AR_MAGIC)
    while at < len(data):
        start, width = AR_FIELDS["name"]
        name = data[at + start:at + start + width].decode("ascii").rstrip().removesuffix("/")
        start, width = AR_FIELDS["size"]
        size = int(data[at + start:at + start + width])
        members.append((name, data[at + AR_HEADER:at + AR_HEADER + size]))
        at += AR_HEADER + size + size % 2  # members are padded to an even length
    return members


def ar_archive(members, when):
    """An ar archive of members, each owned by root, mode 0644, at when."""
    out = [AR_MAGIC]
    for name, contents in members:
        header = bytearray(b" " * AR_HEADER)
        header[58:60] = b"`\n"
        for field, value in [("name", name), ("mtime", str(when)), ("uid", "0"), ("gid", "0"), ("mode", "100644"),
                             ("size", str(len(contents)))]:
            start, width = AR_FIELDS[field]
            header[start:start + width] = value.encode("ascii").ljust(width)
        out += [bytes(header), contents, b"\n" if len(contents) % 2 else b""]
    return b"".join(out)


def installed_size(data_tar):
    """The package's Installed-Size as dpkg-gencontrol counts its tree: each
    file and link its size in KiB, rounded up, and each folder, the tree's own
    included, 1 KiB."""
    size = 1
    with tarfile.open(fileobj=io.BytesIO(data_tar)) as tree:
        for member in tree.getmembers():
            if member.name in ("", ".", "./"):
                continue
            if member.isfile() or member.issym():
                size += math.ceil((member.size if member.isfile() else len(member.linkname.encode())) / 1024)
            else:
                size += 1
    return size


def with_control(control_tar, rewrite):
    """control_tar (a gzipped tarball) again, its control file rewritten by rewrite."""
    out = io.BytesIO()
    with tarfile.open(fileobj=io.BytesIO(control_tar)) as old:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0) as stream:
            with tarfile.open(fileobj=stream, mode="w", format=old.format) as new:
                for member in old.getmembers():
                    contents = old.extractfile(member).read() if member.isfile() else None
                    if member.name.removeprefix("./") == "control":
                        contents = rewrite(contents)
                        member.size = len(contents)
                    new.addfile(member, io.BytesIO(contents) if contents is not None else None)
    return out.getvalue()


def debian_package(path, when):
    members = dict(ar_members(path))
    data_name = next(name for name in members if name.startswith("data.tar"))
    size = installed_size(gzip.decompress(members[data_name]) if data_name.endswith(".gz") else members[data_name])

    def rewrite(control):
        return re.sub(rb"(?m)^Installed-Size: .*$", f"Installed-Size: {size}".encode("ascii"), control)

    members["control.tar.gz"] = with_control(members["control.tar.gz"], rewrite)
    return ar_archive(list(members.items()), when)


if __name__ == "__main__":
    package = sys.argv[1]
    seconds = int(os.environ["SOURCE_DATE_EPOCH"])
    for suffix, normalize in [(".tar.gz", tarball), (".zip", zip_archive), (".deb", debian_package)]:
        if package.endswith(suffix):
            written = normalize(package, seconds)
            break
    else:
        sys.exit(f"{package}: not a package this knows")
    with open(package, "wb") as out:
        out.write(written)

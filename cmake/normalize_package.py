"""Writes a package again as the same bytes whoever packs it, wherever and
whenever, as its format allows:
- a gzipped tarball or a ZIP with its entries sorted by name, owned by root (0)
  with no other owner's fields, each at the time SOURCE_DATE_EPOCH names (UTC
  in a ZIP, whose times have no zone), and the gzip stream with no name or time;
- a Debian package (an ar archive) with its members owned by root, mode 0644.

    SOURCE_DATE_EPOCH=<seconds> python3 normalize_package.py PACKAGE
"""

import gzip
import io
import os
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


def zip_archive(path, when):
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


def debian_package(path, when):
    with open(path, "rb") as package:
        data = bytearray(package.read())
    if not data.startswith(AR_MAGIC):
        sys.exit(f"{path}: not an ar archive")
    at = len(AR_MAGIC)
    while at < len(data):
        start, width = AR_FIELDS["size"]
        size = int(data[at + start:at + start + width])
        for field, value in [("mtime", str(when)), ("uid", "0"), ("gid", "0"), ("mode", "100644")]:
            start, width = AR_FIELDS[field]
            data[at + start:at + start + width] = value.encode("ascii").ljust(width)
        at += AR_HEADER + size + size % 2  # members are padded to an even length
    return bytes(data)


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

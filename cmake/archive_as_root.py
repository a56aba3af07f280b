"""Writes a gzipped tarball or a ZIP again as the same bytes whoever packs it,
wherever and whenever: its entries sorted by name, owned by root (0) with no
other owner's fields, every time the one that SOURCE_DATE_EPOCH names (UTC in
a ZIP, whose times have no zone), and the gzip stream with no name or time.

    SOURCE_DATE_EPOCH=<seconds> python3 archive_as_root.py ARCHIVE
"""

import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def tarball_as_root(path, when):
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


def zip_as_root(path, when):
    out = io.BytesIO()
    with zipfile.ZipFile(path) as old, zipfile.ZipFile(out, "w") as new:
        for item in sorted(old.infolist(), key=lambda item: item.filename):
            entry = zipfile.ZipInfo(item.filename, date_time=time.gmtime(when)[:6])
            entry.create_system = 3  # Unix, whose modes the upper half of external_attr holds
            entry.external_attr = item.external_attr
            entry.compress_type = zipfile.ZIP_STORED if item.is_dir() else zipfile.ZIP_DEFLATED
            new.writestr(entry, old.read(item), compresslevel=9)
    return out.getvalue()


if __name__ == "__main__":
    archive = sys.argv[1]
    seconds = int(os.environ["SOURCE_DATE_EPOCH"])
    written = zip_as_root(archive, seconds) if archive.endswith(".zip") else tarball_as_root(archive, seconds)
    with open(archive, "wb") as out:
        out.write(written)

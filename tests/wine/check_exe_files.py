#!/usr/bin/env python3
"""What a Windows distribution needs of the programs in the zip, checked in
the files themselves:

    check_exe_files.py EPOCH ZIP DEBUG_ZIP

- every member of both zips has the release time EPOCH (in UTC, to the two
  seconds of zip's clock) and no extra fields;
- each program (.exe) has the release time as its PE time stamp, no COFF
  symbol table and no debug sections, and its .gnu_debuglink names its
  NAME.exe.debug, which the debug zip holds with the CRC the link gives.

Prints what is wrong and exits with 1 if anything is.
"""

import struct
import sys
import time
import zipfile
import zlib

problems = []


def problem(text):
    problems.append(text)
    print(text)


def sections(image):
    """The PE's time stamp, symbol table pointer and count, and its sections
    as name -> bytes (long names through the string table are not needed:
    .gnu_debuglink is written as a long name, so those are resolved)."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    _, count, stamp, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", image, pe + 4)
    table = pe + 24 + optional_size
    strings_at = symbols_at + 18 * symbol_count
    result = {}
    for i in range(count):
        raw = image[table + 40 * i:table + 40 * i + 40]
        name = raw[:8].rstrip(b"\0").decode()
        size, offset = struct.unpack_from("<II", raw, 16)
        if name.startswith("/"):
            start = strings_at + int(name[1:])
            name = image[start:image.index(b"\0", start)].decode()
        virtual_size = struct.unpack_from("<I", raw, 8)[0]
        result[name] = image[offset:offset + min(size, virtual_size or size)]
    return stamp, symbols_at, symbol_count, result


def main():
    epoch, zip_path, debug_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    # A zip stores local time to two seconds, and zip rounds an odd second
    # up; the build writes it in UTC.
    want = time.gmtime(epoch + epoch % 2)[:6]
    archives = {}
    for path in (zip_path, debug_path):
        with zipfile.ZipFile(path) as z:
            archives[path] = {}
            for info in z.infolist():
                if info.date_time != want:
                    problem("%s: %s has the time %s, not %s" % (path, info.filename, info.date_time, want))
                if info.extra:
                    problem("%s: %s has extra fields %r" % (path, info.filename, info.extra))
                archives[path][info.filename] = z.read(info)
    debug_files = archives[debug_path]
    programs = sorted(n for n in archives[zip_path] if n.endswith(".exe"))
    if sorted(debug_files) != sorted(p + ".debug" for p in programs):
        problem("%s holds %s, not the debug files of %s" % (debug_path, sorted(debug_files), programs))
    for name in programs:
        stamp, symbols_at, symbol_count, parts = sections(archives[zip_path][name])
        if stamp != epoch:
            problem("%s: the PE time stamp is %d, not the release time %d" % (name, stamp, epoch))
        # The table's pointer stays: the string table after it holds the long
        # section names.
        if symbol_count:
            problem("%s: keeps a symbol table of %d entries" % (name, symbol_count))
        debug = [s for s in parts if s.startswith(".debug")]
        if debug:
            problem("%s: keeps debug sections %s" % (name, debug))
        link = parts.get(".gnu_debuglink")
        if link is None:
            problem("%s: has no .gnu_debuglink" % name)
            continue
        target = link[:link.index(b"\0")].decode()
        crc = struct.unpack_from("<I", link, (len(target) + 4) & ~3)[0]
        if target != name + ".debug":
            problem("%s: links to the debug file %s" % (name, target))
        elif target in debug_files and zlib.crc32(debug_files[target]) != crc:
            problem("%s: the CRC of its link is not that of %s in the debug zip" % (name, target))
        elif target in debug_files:
            print("%s: stripped, time stamp %d, debug file %s (CRC %08x)" % (name, stamp, target, crc))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

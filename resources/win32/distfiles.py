#!/usr/bin/env python3
"""The text files of the Windows zip, written so that every Notepad shows them:
CRLF line ends, and readme.txt (Japanese) in UTF-8 with a byte order mark.

    distfiles.py OUT_DIR VERSION GCC_VERSION LICENSE README GCC_COPYRIGHT
                 MINGW_COPYRIGHT GPL3

writes OUT_DIR/readme.txt, LICENSE.txt and NOTICES.txt. NOTICES.txt holds the
notices of what the static link puts into the .exe files: the GCC runtime
libraries (GPL 3 with the GCC Runtime Library Exception), winpthreads and the
mingw-w64 runtime, taken from the Debian packages' copyright files of the
cross compiler that built them.
"""

import sys
import textwrap


def notepad_text(text, bom=False):
    lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
    return ("\ufeff" if bom else "") + "\r\n".join(lines) + "\r\n"


def write(path, text, bom=False):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(notepad_text(text, bom))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def runtime_exception(gcc_copyright):
    """The GCC Runtime Library Exception, as the compiler's package quotes it."""
    lines = read(gcc_copyright).split("\n")
    start = lines.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("libquadmath/"))
    return "\n".join(lines[start:end]).strip()


def stanzas(dep5_text):
    """The paragraphs of a machine-readable copyright file as field maps; a
    field's continuation lines are kept with their first blank removed and
    a line "." as an empty line."""
    result = []
    for paragraph in dep5_text.strip().split("\n\n"):
        fields, name = {}, None
        for line in paragraph.split("\n"):
            if line[:1] in (" ", "\t") and name:
                body = line[1:]
                fields[name] += "\n" + ("" if body.strip() == "." else body)
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        result.append(fields)
    return result


def linked(files):
    """Whether a stanza's files end up in a statically linked program: the
    mingw-w64 runtime (not its profiling start-up) and winpthreads (not its
    tests)."""
    patterns = files.split()
    return patterns == ["*"] or any(
        (p.startswith("mingw-w64-crt/") and not p.startswith("mingw-w64-crt/profile/"))
        or (p.startswith("mingw-w64-libraries/winpthreads/") and "/tests_pthread/" not in p)
        for p in patterns)


def mingw_notices(mingw_copyright):
    paragraphs = stanzas(read(mingw_copyright))
    texts = {}  # licence name -> text, from the stanzas that hold one
    for fields in paragraphs:
        licence = fields.get("License", "")
        name, _, text = licence.partition("\n")
        if text.strip():
            texts.setdefault(name.strip(), text.strip("\n"))
    out, needed = [], []
    for fields in paragraphs:
        if "Files" not in fields or not linked(fields["Files"]):
            continue
        name = fields["License"].split("\n")[0].strip()
        out.append(textwrap.fill(" ".join(fields["Files"].split()), 72, initial_indent="Files: ",
                                 subsequent_indent="       ", break_on_hyphens=False))
        out.append("Copyright: " + "\n           ".join(fields["Copyright"].split("\n")))
        out.append("License: " + name)
        out.append("")
        for part in name.split(" and "):
            if part not in needed:
                needed.append(part)
    for name in needed:
        if name == "public-domain":
            continue
        out.append("-" * 72)
        out.append("License " + name + ":")
        out.append("")
        out.append(texts[name])
        out.append("")
    return "\n".join(out).strip()


def main():
    out_dir, version, gcc_version, licence, readme, gcc_copyright, mingw_copyright, gpl3 = sys.argv[1:9]
    write(out_dir + "/readme.txt", read(readme).replace("@VERSION@", version), bom=True)
    write(out_dir + "/LICENSE.txt", read(licence))
    rule = "=" * 72
    intro = textwrap.fill(
        "saveedit itself is released under the MIT licence (LICENSE.txt). Both programs are linked "
        "statically with the runtime of the compiler that built them, GCC " + gcc_version + " for mingw-w64:",
        72, break_on_hyphens=False)
    write(out_dir + "/NOTICES.txt", "\n".join([
        "Notices of the software linked into saveedit.exe and savetool.exe",
        rule,
        "",
        intro,
        "",
        "  1. The GCC runtime libraries (libgcc, libstdc++): Copyright (C) Free",
        "     Software Foundation, Inc.; under the GNU General Public License,",
        "     version 3, with the GCC Runtime Library Exception, version 3.1,",
        "     which allows the programs to be distributed under terms of their",
        "     own.",
        "  2. winpthreads, the POSIX threads of mingw-w64, and",
        "  3. the mingw-w64 runtime: Copyright the mingw-w64 project and",
        "     others, under the licences listed for each part below.",
        "",
        rule,
        "1. The GCC runtime libraries",
        rule,
        "",
        runtime_exception(gcc_copyright),
        "",
        "-" * 72,
        "",
        read(gpl3).strip(),
        "",
        rule,
        "2. and 3. winpthreads and the mingw-w64 runtime",
        rule,
        "",
        mingw_notices(mingw_copyright),
    ]))


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# The Windows zip as a player gets it (make windows-dist):
#   - saveedit-VERSION-win32.zip holds exactly the two programs, the help
#     file, savetool's JSON Schema, readme.txt, LICENSE.txt and NOTICES.txt,
#     at its top; the debug zip the programs' debug files;
#   - the programs are stripped, link to their debug files with the right
#     CRC, carry the release time as their time stamp, and every member of
#     both zips has the release time (check_exe_files.py);
#   - both programs have a version resource (the version, the product's
#     name, a description, the licence, in Japanese and English) and a
#     manifest (the UTF-8 code page, no elevation; savetool's also the
#     supported systems);
#   - the text files are as every Notepad shows them: CRLF lines, readme.txt
#     Japanese in UTF-8 with a byte order mark, LICENSE.txt the project's
#     licence, NOTICES.txt the notices of the runtime linked in;
#   - unpacked into a folder whose name has Japanese characters, under Wine
#     on an X server of its own: the editor starts from there with a save
#     file in that folder on its command line, loads it, opens its help file
#     beside it, and writes the save and its backup;
#   - savetool from the same folder reads the new value back, in UTF-8
#     through a pipe and through a console (a terminal, which Wine makes the
#     program's console) whose code page is not UTF-8.
# Screenshots of the steps are left in WORK_DIR/screens.
#
#   dist_test.sh SOURCE_DIR WIN32_BUILD_DIR WORK_DIR VERSION EPOCH [CONFIG]
set -euo pipefail

src=$(realpath "$1")
win32=$(realpath -m "$2")
work=$(realpath -m "$3")
version=$4
epoch=$5
config=${6:-RelWithDebInfo}

test_name=dist_test
# shellcheck source=tests/wine/common.sh
source "$src/tests/wine/common.sh"
for tool in wine wineserver Xvfb xdotool xwininfo import python3 iconv flock unzip script i686-w64-mingw32-windres; do
  command -v "$tool" >/dev/null || { echo "$test_name: $tool is missing (scripts/setup-deps.sh gui wine)" >&2; exit 2; }
done

mkdir -p "$work"
rm -rf "$work/screens" "$work/unpacked"
mkdir -p "$work/screens"

step "make the zip in $win32"
SAVEEDIT_WINE_JOBS=${SAVEEDIT_WINE_JOBS:-8} bash "$src/scripts/windows.sh" dist "$win32" "$config" \
  >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the Windows zip could not be made"; }
zip="$win32/saveedit-$version-win32.zip"
[ -f "$zip" ] || fail "no $zip"

step "what the zip holds"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "LICENSE.txt NOTICES.txt readme.txt saveedit.HLP saveedit.exe savetool.exe savetool.schema.json " ] ||
  fail "the zip holds: $listing"
cmp "$src/resources/savetool.schema.json" <(unzip -p "$zip" savetool.schema.json) || fail "the zip's schema is not savetool's"

step "the programs: stripped, linked to their debug files, at the release time $epoch"
python3 "$src/tests/wine/check_exe_files.py" "$epoch" "$zip" "$win32/saveedit-$version-win32-debug.zip" ||
  fail "the programs or the zips are not as a distribution needs them"

step "the programs' version resource and manifest"
for program in saveedit savetool; do
  resources=$(unzip -p "$zip" "$program.exe" >"$work/$program.exe" && i686-w64-mingw32-windres -i "$work/$program.exe" -O rc)
  for want in "FILEVERSION ${version//./, }, 0" "VALUE \"FileVersion\", \"$version\"" \
    "VALUE \"ProductVersion\", \"$version\"" 'VALUE "ProductName", "saveedit"' \
    "VALUE \"OriginalFilename\", \"$program.exe\"" 'VALUE "FileDescription", "' 'MIT License (LICENSE.txt)' \
    'BLOCK "041104B0"' 'VALUE "Translation", 0x411, 1200, 0x409, 1200' \
    'UTF-8</activeCodePage>' 'requestedExecutionLevel level=""asInvoker""'; do
    grep -qF -- "$want" <<<"$resources" || fail "$program.exe's resources lack $want"
  done
done
# savetool names the systems it supports; the editor does not (docs/windows.md).
for want in '<supportedOS Id=""{35138b9a-5d96-4fbd-8e2d-a2440225f93a}""/>' \
  '<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>'; do
  grep -qF -- "$want" <<<"$(i686-w64-mingw32-windres -i "$work/savetool.exe" -O rc)" ||
    fail "savetool.exe's manifest lacks $want"
done
grep -qF 'GCC '"$(dpkg-query -W -f='${Version}' g++-mingw-w64-i686-posix | cut -d- -f1)"' (Debian' \
  <(unzip -p "$zip" NOTICES.txt | tr -d '\r' | tr '\n' ' ') || fail "NOTICES.txt does not name the compiler's exact version"
folder="$work/unpacked/ゲーム フォルダ"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
python3 - "$folder" "$src/LICENSE" <<'EOF' || fail "the zip's text files are not as Notepad needs them"
import sys
folder, licence = sys.argv[1], sys.argv[2]
ok = True
def check(name, condition, what):
    global ok
    if not condition:
        print("%s: %s" % (name, what)); ok = False
for name in ("readme.txt", "LICENSE.txt", "NOTICES.txt"):
    data = open(folder + "/" + name, "rb").read()
    check(name, data.count(b"\n") == data.count(b"\r\n") > 0, "lines do not all end in CRLF")
    check(name, data.endswith(b"\r\n"), "the last line has no end")
readme = open(folder + "/readme.txt", "rb").read()
check("readme.txt", readme.startswith(b"\xef\xbb\xbf"), "no UTF-8 byte order mark")
text = readme.decode("utf-8")
check("readme.txt", "saveedit.HLP" in text and "使い方" in text and "LICENSE.txt" in text,
      "not the Japanese readme")
check("LICENSE.txt", open(folder + "/LICENSE.txt", "rb").read().replace(b"\r\n", b"\n") == open(licence, "rb").read(),
      "not the project's LICENSE")
notices = open(folder + "/NOTICES.txt", "rb").read()
for part in (b"GCC RUNTIME LIBRARY EXCEPTION", b"GNU GENERAL PUBLIC LICENSE", b"winpthreads",
             b"License: ZPL-2.1", b"License expat:"):
    check("NOTICES.txt", part in notices, "lacks %r" % part)
sys.exit(0 if ok else 1)
EOF

start_wine_session
mkdir -p "$folder/セーブ"
save="$folder/セーブ/savedata.dat"
# A save file whose record of slot ３, first character holds values in
# range (Level 1, Vitality 2/3, Att 4, Def 5, Dex 6, Mov 7), other bytes a
# pattern.
python3 - "$save" <<'EOF'
import sys
data = bytearray((i * 7 + 3) % 256 for i in range(10000))
for n, pos in enumerate((8, 0, 1, 4, 6, 9, 11)):
    data[2880 + pos] = n + 1
open(sys.argv[1], "wb").write(data)
open(sys.argv[1] + ".original", "wb").write(data)
EOF

step "the editor from the unpacked folder, with the save file on its command line"
(cd "$folder" && exec wine ./saveedit.exe "$(zpath "$save")" </dev/null >>"$work/program.log" 2>&1) &
editor_pid=$!
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$(slot_x 3)" "$slot_y"
shot "01-loaded"

step "its help file, found beside it"
click "$editor" "$button_x" "$(button_y 4)"
help=$(wait_window '^ヴェルノア セーブデータエディタ ヘルプ$')
sleep 0.5
shot "02-help"
keys "$help" Escape
wait_gone "$help"

step "Att 42, then the write"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 42
click "$editor" "$button_x" "$(button_y 3)"
answer '^Saveedit$' Return "03-written"
keys "$editor" alt+F4
rc=0
wait_exit "$editor_pid" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"
python3 - "$save" <<'EOF' || fail "the save file or its backup is wrong"
import sys
save = sys.argv[1]
original = open(save + ".original", "rb").read()
expected = bytearray(original)
expected[2880 + 4] = 42
ok = open(save, "rb").read() == expected
backup = save[:-len(".dat")] + ".BAK"
ok = ok and open(backup, "rb").read() == original
sys.exit(0 if ok else 1)
EOF

# The row of slot ３, first character, as savetool shows it in English.
row='３ +ザンベルク +1 +2/3 +42 +5 +6 +7$'
step "savetool show through a pipe"
out=$(cd "$folder" && wine ./savetool.exe show "セーブ\\savedata.dat" --slot 3 --char 1 </dev/null 2>&1 | tr -d '\r') ||
  fail "savetool show failed: $out"
grep -Eq "$row" <<<"$out" || fail "savetool show through a pipe printed:
$out"

step "savetool show in a console"
# script(1) gives savetool a terminal, which Wine turns into its console;
# its code page is the locale's (not UTF-8), so only text written to the
# console as UTF-16 shows as it should. The console's own escape
# sequences are dropped.
out=$(cd "$folder" && TERM=dumb script -qec "wine ./savetool.exe show 'セーブ\\savedata.dat' --slot 3 --char 1" /dev/null \
  </dev/null 2>&1 | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g') || fail "savetool show in a console failed: $out"
grep -Eq "$row" <<<"$out" || fail "savetool show in a console printed:
$out"
step "all passed"

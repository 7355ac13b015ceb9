#!/usr/bin/env bash
# The Windows installer as a player uses it (make windows-dist), under Wine
# on an X server of its own, in a prefix of the test's own:
#   - saveedit-VERSION-win32-setup.exe /S installs without a question and
#     without administrator rights into %LOCALAPPDATA%\Programs\saveedit:
#     the zip's files, byte for byte, and the uninstaller;
#   - a Start-menu entry that starts the editor, and an entry in the list of
#     installed programs (HKCU ...\Uninstall\saveedit) with the version and
#     the silent uninstaller;
#   - the installed editor starts with a save file on its command line and
#     opens its help, found beside it; the installed savetool reads the save;
#   - the uninstaller named in that entry, run silently, removes every file,
#     folder, shortcut and registry key the installer made: the prefix's
#     files are those from before the install (the temporary folder aside,
#     where the uninstaller runs a copy of itself, as every NSIS uninstaller
#     does).
# Screenshots of the steps are left in WORK_DIR/screens.
#
#   installer_test.sh SOURCE_DIR WIN32_BUILD_DIR WORK_DIR VERSION [CONFIG]
set -euo pipefail

src=$(realpath "$1")
win32=$(realpath -m "$2")
work=$(realpath -m "$3")
version=$4
config=${5:-RelWithDebInfo}

test_name=installer_test
# shellcheck source=tests/wine/common.sh
source "$src/tests/wine/common.sh"
for tool in wine wineserver winepath Xvfb xdotool xwininfo import python3 iconv flock unzip; do
  command -v "$tool" >/dev/null || { echo "$test_name: $tool is missing (scripts/setup-deps.sh gui wine)" >&2; exit 2; }
done

mkdir -p "$work"
rm -rf "$work/screens" "$work/saves" "$work/zip"
mkdir -p "$work/screens" "$work/saves"

step "make the installer in $win32"
SAVEEDIT_WINE_JOBS=${SAVEEDIT_WINE_JOBS:-8} bash "$src/scripts/windows.sh" dist "$win32" "$config" \
  >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the installer could not be made"; }
setup="$win32/saveedit-$version-win32-setup.exe"
zip="$win32/saveedit-$version-win32.zip"
[ -f "$setup" ] || fail "no $setup"
unzip -q "$zip" -d "$work/zip"

# A run that ended between the install and the uninstall left the program
# in the prefix; the prefix is made anew then.
unfinished="$work/wineprefix/.saveedit-installed"
[ -e "$unfinished" ] && rm -rf "$work/wineprefix"
start_wine_session
# Wine's own folders of the user, as the programs see them.
unix_folder() { winepath -u "$(wine cmd /c "echo %$1%" </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_appdata=$(unix_folder LOCALAPPDATA)
appdata=$(unix_folder APPDATA)
[ -d "$local_appdata" ] && [ -d "$appdata" ] || fail "no %LOCALAPPDATA% ($local_appdata) or %APPDATA% ($appdata)"
instdir="$local_appdata/Programs/saveedit"
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/ヴェルノア セーブデータエディタ.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\saveedit'
# What the prefix holds, its temporary folders aside.
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path '*/Temp' -prune -o -print | LC_ALL=C sort); }
# The value NAME of the uninstall entry, or nothing. reg query would print
# it in the console's code page, which cannot hold Japanese; an export is
# UTF-16.
entry() {
  rm -f "$work/entry.reg"
  wine reg export "$key" "$(zpath "$work/entry.reg")" </dev/null >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r' | python3 -c '
import sys
name = sys.argv[1]
for line in sys.stdin:
    if line.startswith("\"%s\"=" % name):
        value = line.split("=", 1)[1].strip()
        if value.startswith("\""):
            value = value[1:-1].replace("\\\"", "\"").replace("\\\\", "\\")
        print(value)' "$1"
}
snapshot >"$work/before"

step "silent install"
touch "$unfinished"
rc=0
wine "$setup" /S </dev/null >"$work/setup.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || { cat "$work/setup.log"; fail "the installer ended with $rc"; }
installed=$(cd "$instdir" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$installed" = "LICENSE.txt NOTICES.txt readme.txt saveedit.HLP saveedit.exe savetool.exe savetool.schema.json uninstall.exe " ] ||
  fail "the install folder $instdir holds: $installed"
for f in "$work/zip"/*; do
  cmp -s "$f" "$instdir/$(basename "$f")" || fail "the installed $(basename "$f") is not the zip's"
done
[ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
[ "$(entry DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is '$(entry DisplayVersion)'"
[ "$(entry DisplayName)" = "ヴェルノア セーブデータエディタ" ] || fail "the uninstall entry's name is '$(entry DisplayName)'"
quiet=$(entry QuietUninstallString)
[ "$quiet" = "\"$(winepath -w "$instdir")\\uninstall.exe\" /S" ] || fail "the silent uninstaller is '$quiet'"

step "the Start-menu entry starts the editor"
wine start /unix "$shortcut" </dev/null >>"$work/program.log" 2>&1
editor=$(wait_window '^ヴェルノア$' 60)
shot "01-from-the-start-menu"
keys "$editor" alt+F4
wait_gone "$editor"

step "the installed editor with a save file, and its help"
# A save file whose slot ３, first character, has Level 1 and Att 4.
python3 - "$work/saves/savedata.dat" <<'EOF'
import sys
data = bytearray(10000)
data[2880 + 8], data[2880 + 4] = 1, 4
open(sys.argv[1], "wb").write(data)
EOF
(cd "$work/saves" && exec wine "$instdir/saveedit.exe" "$(zpath "$work/saves/savedata.dat")" </dev/null >>"$work/program.log" 2>&1) &
editor_pid=$!
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$(slot_x 3)" "$slot_y"
shot "02-loaded"
click "$editor" "$button_x" "$(button_y 4)"
help=$(wait_window '^ヴェルノア セーブデータエディタ ヘルプ$')
sleep 0.5
shot "03-help"
keys "$help" Escape
wait_gone "$help"
keys "$editor" alt+F4
rc=0
wait_exit "$editor_pid" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"
out=$(cd "$work/saves" && wine "$instdir/savetool.exe" show savedata.dat --slot 3 --char 1 </dev/null 2>&1 | tr -d '\r') ||
  fail "the installed savetool failed: $out"
grep -Eq '３ +ザンベルク +1 +0/0 +4 ' <<<"$out" || fail "the installed savetool printed:
$out"

step "silent uninstall, as the entry names it"
wine "$instdir/uninstall.exe" /S </dev/null >"$work/uninstall.log" 2>&1 || fail "the uninstaller ended with $?"
# The uninstaller goes on in a copy of itself, which removes the entry, the
# files and the folder in its own time.
for _ in $(seq 300); do
  [ -e "$instdir" ] || [ -e "$shortcut" ] || [ -n "$(entry UninstallString)" ] || break
  sleep 0.1
done
[ ! -e "$instdir" ] || fail "the install folder is still there: $(ls -A "$instdir")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
[ -z "$(entry UninstallString)" ] || fail "the uninstall entry is still in the registry"
rm "$unfinished"
snapshot >"$work/after"
diff -u "$work/before" "$work/after" || fail "the uninstall left the prefix otherwise than it was (- before the install, + after the uninstall)"
step "all passed"

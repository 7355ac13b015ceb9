#!/usr/bin/env bash
# The Windows program saveedit.exe under Wine, on an X server of its own,
# driven like a user would with xdotool:
#   - the editor window appears; a second start says it is already running
#     and ends with 0;
#   - a name typed into the open-file dialog that does not exist gets the
#     editor's own message; a save file goes through the real dialog, slot
#     ３; クリアー after text that is no number gives the record back; edits
#     with the range check, a tab switch and back; a refused value gives the
#     box its old value and stops the click into another box, the write, a
#     tab click, a slot click and Ctrl+Tab (the tab strip and the slots
#     still look as before, the keys stay in the box); then the write: only
#     the edited bytes change and the backup holds the original;
#   - a click on a tab takes the keys, and Ctrl+Tab switches tabs from the
#     slots; the strip shows each tab chosen (TCM_GETCURSEL);
#   - the about box's credits scroll;
#   - the help viewer opens centred over the editor and closes by its
#     閉じる button, by Escape and by Alt+F4;
#   - after the close the placement is in Wine's registry, and the next
#     start puts the window back there;
#   - saveedit.exe FILE opens FILE; a later start given another file hands
#     it to the running copy and ends with 0, and while the copy holds
#     unsaved edits it asks first (Escape keeps them, いいえ throws them
#     away); a file dropped onto the window (XDND, which Wine turns into
#     WM_DROPFILES) opens too, when XDND_DROP (tests/support/xdnd_drop of
#     the native build) is given; Alt+F4 with unsaved edits asks too;
#   - Ctrl+S writes from an edit box, F1 opens the help, Ctrl+O the dialog;
#   - a save the game replaced since the load is asked about at the write:
#     Escape writes nothing, はい writes only the value typed onto the
#     game's file, いいえ loads the game's file and drops the edit;
#   - a help file of the classic help system gets a message, not a page;
#   - a placement no window can have gives a window on the screen;
#   - --version prints the version, an unknown option ends with 2, and
#     --help started without an output (by start.exe) shows its text in a
#     message box;
#   - a form moved to a monitor of another DPI places and sizes everything
#     anew (tests/win32/dpichange_test.exe);
#   - at 96 and at 192 dots per inch the window and its controls have the
#     layout's places times the scale, and no caption is cut.
# Screenshots of every step are left in WORK_DIR/screens.
#
#   window_test.sh SOURCE_DIR WIN32_BUILD_DIR WORK_DIR [CONFIG [XDND_DROP]]
set -euo pipefail

src=$(realpath "$1")
win32=$(realpath -m "$2")
work=$(realpath -m "$3")
config=${4:-RelWithDebInfo}
xdnd_drop=${5:-}

test_name=window_test
# shellcheck source=tests/wine/common.sh
source "$src/tests/wine/common.sh"
for tool in wine wineserver Xvfb xdotool xwininfo import compare python3 iconv flock; do
  command -v "$tool" >/dev/null || { echo "window_test: $tool is missing (scripts/setup-deps.sh gui wine)" >&2; exit 2; }
done

mkdir -p "$work"
rm -rf "$work/screens" "$work/data"
mkdir -p "$work/screens" "$work/data"

# The program, built if needed (scripts/windows.sh keeps two builds of the
# same folder from running at once).
step "build $win32"
SAVEEDIT_WINE_JOBS=${SAVEEDIT_WINE_JOBS:-8} bash "$src/scripts/windows.sh" build "$win32" "$config" \
  >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the Windows build failed"; }
exe="$win32/shell/saveedit.exe"
[ -f "$exe" ] || fail "no program at $exe"

start_wine_session

# placement KEY: "Top Left Width Height" stored under the key (HKLM, else
# the HKCU fallback), empty when there is none.
placement() {
  local root out
  for root in HKLM HKCU; do
    out=$(wine reg query "$root\\SOFTWARE\\QOR\\TARVOSEL\\$1" 2>/dev/null | tr -d '\r') || continue
    python3 - "$out" <<'EOF'
import sys
values = {}
for line in sys.argv[1].splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] == "REG_DWORD":
        v = int(parts[2], 16)
        values[parts[0]] = v - (1 << 32) if v >= 1 << 31 else v
if all(k in values for k in ("Top", "Left", "Width", "Height")):
    print(values["Top"], values["Left"], values["Width"], values["Height"])
EOF
    return 0
  done
}
# start [ARG...]: runs the program in the background; its process id in
# $started.
start() {
  (cd "$work/data" && exec wine "$exe" "$@" </dev/null >>"$work/program.log" 2>&1) &
  started=$!
}

# region X Y WIDTH HEIGHT: a rectangle of the editor's client area as an
# ImageMagick crop of a screenshot.
region() {
  local ex ey
  read -r ex ey _ _ < <(geometry "$editor")
  echo "${3}x${4}+$((ex + $1))+$((ey + $2))"
}
# looks_as_before BEFORE NAME CROP: a new screenshot NAME shows the crop as
# BEFORE did, once the window has been drawn again.
looks_as_before() {
  local differ
  for _ in $(seq 15); do
    shot "$2"
    differ=$(compare -metric AE "$work/screens/$1.png[$3]" "$work/screens/$2.png[$3]" null: 2>&1 || true)
    [ "${differ%% *}" = 0 ] && return 0
    sleep 0.2
  done
  fail "$2: the screen changed there ($differ pixels)"
}

# shows_record SLOT TAB: the edit boxes show the record of slot SLOT (0 to
# 7), tab TAB of the original file, the radio group SLOT and the tab control
# TAB, as the controls themselves tell another program (readwidgets.exe).
shows_record() {
  local got want
  for _ in $(seq 20); do
    got=$(wine "$readwidgets" 'ヴェルノア' </dev/null 2>/dev/null | tr -d '\r')
    want=$(python3 - "$work/data/original.dat" "$1" "$2" <<'EOF'
import sys
data, slot, tab = open(sys.argv[1], "rb").read(), int(sys.argv[2]), int(sys.argv[3])
record = 168 + 1356 * slot + 24 * (0, 6, 3, 5, 2, 4, 1, 7)[tab]
print("tab %d" % tab)
for position in (8, 0, 1, 4, 6, 9, 11):  # Level, Vitality left and right, Att, Def, Dex, Mov
    b = data[record + position]
    print("edit %d" % (b - 256 if b > 127 else b))
print("radio %d" % slot)
EOF
)
    [ "$got" = "$want" ] && return 0
    sleep 0.2
  done
  fail "the controls show
$got
and not
$want"
}
# shows_tab TAB: the tab control shows tab TAB selected.
shows_tab() {
  local got
  for _ in $(seq 20); do
    got=$(wine "$readwidgets" 'ヴェルノア' </dev/null 2>/dev/null | tr -d '\r' | grep '^tab ') || true
    [ "$got" = "tab $1" ] && return 0
    sleep 0.2
  done
  fail "the tab strip shows '$got', not tab $1"
}
# shows_edit N TEXT: the N-th edit box in reading order (1 Level, 2 and 3
# Vitality, 4 Att, 5 Def, 6 Dex, 7 Mov) shows TEXT.
shows_edit() {
  local got
  for _ in $(seq 20); do
    got=$(wine "$readwidgets" 'ヴェルノア' </dev/null 2>/dev/null | tr -d '\r' | grep '^edit ' | sed -n "${1}p") || true
    [ "$got" = "edit $2" ] && return 0
    sleep 0.2
  done
  fail "edit box $1 shows '$got', not '$2'"
}
# message_text TITLE: the text of the message box with that title.
message_text() { wine "$readwidgets" "$1" text </dev/null 2>/dev/null | tr -d '\r' | sed 's/^text //'; }
# question KEY...: the question about unsaved edits appears and gets the
# keys (its buttons: Yes writes first, No throws the edits away, Cancel).
question() {
  local box
  box=$(wait_window '^書き込みの確認$')
  shot "question"
  message_text '書き込みの確認' | grep -q 'まだ書き込んでいない変更があります' ||
    fail "the question says '$(message_text '書き込みの確認')'"
  keys "$box" "$@"
  wait_gone "$box"
}
readwidgets="$win32/tests/win32/readwidgets.exe"
[ -f "$readwidgets" ] || fail "no $readwidgets"

# expect_saved FILE POSITION=VALUE...: the save file is FILE (in the data
# folder) with those bytes changed, and nothing else.
expect_saved() {
  python3 - "$work/data" "$@" <<'EOF'
import sys
folder, source, changes = sys.argv[1], sys.argv[2], sys.argv[3:]
expected = bytearray(open(folder + "/" + source, "rb").read())
for change in changes:
    position, value = change.split("=")
    expected[int(position)] = int(value)
saved = open(folder + "/savedata.dat", "rb").read()
ok = len(saved) == len(expected)
if not ok:
    print("the save file is %d bytes, not %d" % (len(saved), len(expected)))
for i, (a, b) in enumerate(zip(saved, expected)):
    if a != b:
        print("byte %d is %d, expected %d" % (i, a, b)); ok = False
sys.exit(0 if ok else 1)
EOF
}

# タリム (tab 3) in the front row of the tab strip while ザンベルク is chosen.
talim_x=328 talim_y=95

# --- the test --------------------------------------------------------------

wine reg delete 'HKLM\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
# 96 dots per inch, whatever an earlier run that stopped midway left.
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true

# A save file whose edited record holds values in range, other bytes a
# pattern (with bytes above 127, which the fields keep as they are).
python3 - "$work/data" <<'EOF'
import sys
data = bytearray((i * 7 + 3) % 256 for i in range(10000))
for record in (2880, 3024, 3000, 2928):  # slot ３, tabs 0, 1, 3 and 4
    for n, pos in enumerate((8, 0, 1, 4, 6, 9, 11)):
        data[record + pos] = n + 1
open(sys.argv[1] + "/savedata.dat", "wb").write(data)
open(sys.argv[1] + "/original.dat", "wb").write(data)
EOF

step "first start"
start; first=$started
editor=$(wait_window '^ヴェルノア$' 60)
read -r _ _ w h < <(geometry "$editor")
[ "$w" = 539 ] && [ "$h" = 350 ] || fail "the editor's client area is ${w}x${h}, not 539x350"
sleep 0.5
shot "01-start"

step "second start"
start; second=$started
answer '^saveedit$' Return "02-already-running"
rc=0
wait_exit "$second" || rc=$?
[ "$rc" = 0 ] || fail "the second start ended with $rc"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

step "slot ３, then the open-file dialog: a missing name, then the save file"
click "$editor" "$(slot_x 3)" "$slot_y"
click "$editor" "$button_x" "$(button_y 1)"
dialog=$(wait_window '^Open$')
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool type --delay 30 "$(zpath "$work/data/missing.dat")"
keys "$dialog" Return
wait_gone "$dialog"
wait_window '^saveedit$' >/dev/null
message_text saveedit | grep -q 'を開けません' || fail "the missing name got '$(message_text saveedit)'"
answer '^saveedit$' Return "03-missing"
click "$editor" "$button_x" "$(button_y 1)"
dialog=$(wait_window '^Open$')
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool type --delay 30 "$(zpath "$work/data/savedata.dat")"
sleep 0.3
shot "03-open-dialog"
keys "$dialog" Return
wait_gone "$dialog"
sleep 0.5
shot "04-loaded"
shows_record 2 0

step "クリアー after text that is no number gives the record back"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" abc
click "$editor" "$button_x" "$(button_y 2)"
answer '^saveedit$' Return "04-not-a-number"
shows_record 2 0

step "edits: Level out of range keeps the keys, Att, a tab and back"
click "$editor" "$edit_x" "$(edit_y 1)"
replace "$editor" 5
click "$editor" "$edit_x" "$(edit_y 3)"    # into Att: Level's check refuses the click
answer '^入力確認$' Return "05-level-range"
shows_edit 1 1                             # Level's value is back, not 0
replace "$editor" 2                        # still Level
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 42
keys "$editor" shift+Tab shift+Tab shift+Tab shift+Tab Right   # to the tab strip, next tab
shot "06-tab-1"
shows_record 2 1
keys "$editor" Tab                   # Level of tab 1
replace "$editor" 3
keys "$editor" shift+Tab Left        # back to tab 0: tab 1's boxes go into the image

step "a refused Def stops the write, a tab click, a slot click and Ctrl+Tab"
click "$editor" "$edit_x" "$(edit_y 4)"
replace "$editor" 150
sleep 0.3
shot "07-before"
strip=$(region 16 64 353 40)
slots=$(region 16 8 353 41)
click "$editor" "$button_x" "$(button_y 3)"
answer '^入力確認$' Return "08-def-range"
sleep 1
if [ -n "$(xdotool search --onlyvisible --name '^saveedit$' 2>/dev/null)" ]; then
  shot "08-written"
  fail "the write went on after the refused value"
fi
cmp -s "$work/data/savedata.dat" "$work/data/original.dat" || fail "the refused write changed the save file"
[ ! -e "$work/data/savedata.BAK" ] || fail "the refused write made a backup"
shows_edit 5 5                             # Def's value is back
replace "$editor" 120
click "$editor" "$talim_x" "$talim_y"
answer '^入力確認$' Return "09-tab-refused"
looks_as_before 07-before "10-after-tab" "$strip"
replace "$editor" 130
click "$editor" "$(slot_x 5)" "$slot_y"
answer '^入力確認$' Return "11-slot-refused"
looks_as_before 07-before "12-after-slot" "$slots"
replace "$editor" 140
keys "$editor" ctrl+Tab
answer '^入力確認$' Return "13-ctrl-tab-refused"
looks_as_before 07-before "14-after-ctrl-tab" "$strip"
shows_tab 0
replace "$editor" 77
click "$editor" "$button_x" "$(button_y 3)"
answer '^saveedit$' Return "15-written"

cmp -s "$work/data/savedata.BAK" "$work/data/original.dat" || fail "the backup differs from the original file"
# Level 2 (5 was refused), Att 42, Def 77 (every refused value left out),
# Level 3 of tab 1 (stored by the switch back).
expect_saved original.dat $((2880 + 8))=2 $((2880 + 4))=42 $((2880 + 6))=77 $((3024 + 8))=3 ||
  fail "the save file is wrong"
cp "$work/data/savedata.dat" "$work/data/written.dat"

step "a tab click takes the keys; Ctrl+Tab from the slots"
click "$editor" "$talim_x" "$talim_y"        # タリム
shows_tab 3
keys "$editor" 9                              # reaches no edit box
keys "$editor" Right                          # フェネラ
shows_tab 4
keys "$editor" Left Left                      # エルシア
shows_tab 2
keys "$editor" ctrl+Tab                       # タリム
shows_tab 3
keys "$editor" ctrl+Tab                       # フェネラ
shows_tab 4
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 33
click "$editor" "$(slot_x 3)" "$slot_y"       # the slot already chosen: the keys go to the slots
keys "$editor" ctrl+shift+Tab                 # back to タリム
shows_tab 3
click "$editor" "$edit_x" "$(edit_y 4)"
replace "$editor" 44
shot "16-talim"
click "$editor" "$button_x" "$(button_y 3)"
answer '^saveedit$' Return "17-written"

# Att of フェネラ, Def of タリム.
expect_saved written.dat $((2928 + 4))=33 $((3000 + 6))=44 ||
  fail "the keys went elsewhere after the tab click or Ctrl+Tab"

step "about box"
click "$editor" "$button_x" "$(button_y 5)"
about=$(wait_window '^About\.\.\.$')
sleep 1.5
shot "18-about"
read -r ax ay _ _ < <(geometry "$about")
sleep 1
shot "19-about-later"
shot_window "$about" "19-about-window"
# The credits area (pbxView: 300 x 200 at 20, 56 of the box) changes as
# the text rises.
crop="300x200+$((ax + 20))+$((ay + 56))"
changed=$(compare -metric AE "$work/screens/18-about.png[$crop]" "$work/screens/19-about-later.png[$crop]" \
  null: 2>&1 || true)
[ "${changed%% *}" != 0 ] || fail "the credits do not move"
keys "$about" Escape                 # its OK button is also the cancel button
wait_gone "$about"
[ -n "$(placement Aboutman)" ] || fail "no placement of the about box in the registry"

step "help viewer: centred over the editor; 閉じる, Escape and Alt+F4 close it"
xdotool windowmove "$editor" 100 260   # away from the screen's centre
sleep 0.5
read -r ex ey ew eh < <(geometry "$editor")
open_help() {
  click "$editor" "$button_x" "$(button_y 4)"
  help=$(wait_window 'ヘルプ$')
  sleep 0.5
}
open_help
read -r hx hy hw hh < <(geometry "$help")
dx=$((hx + hw / 2 - ex - ew / 2)) dy=$((hy + hh / 2 - ey - eh / 2))
[ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ||
  fail "the help viewer at $hx,$hy ${hw}x${hh} is not centred over the editor at $ex,$ey ${ew}x${eh}"
shot_window "$help" "13-help"
click "$help" $((hw - 8 - 44)) $((hh - 37 + 18))   # 閉じる: 88 x 25, 8 from the right, in a 37-pixel bar
wait_gone "$help"
open_help
keys "$help" Escape
wait_gone "$help"
open_help
keys "$help" alt+F4
wait_gone "$help"

step "move, exit through the question, placement"
xdotool windowmove "$editor" 60 40
sleep 0.5
click "$editor" "$button_x" "$(button_y 6)"
answer '^終了$' Return "20-exit-question"
rc=0
wait_exit "$first" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"
stored=$(placement UNIT1)
echo "placement of the editor: $stored (Top Left Width Height)"
read -r top left width height <<<"$stored"
[ "${width:-}" = 547 ] && [ "${height:-}" = 377 ] || fail "stored placement '$stored', not 547 x 377"

step "start again at the stored place, close by the close box"
start; third=$started
editor=$(wait_window '^ヴェルノア$' 60)
read -r x y w h < <(geometry "$editor")
[ "$x $y $w $h" = "60 40 539 350" ] || fail "the editor came back at $x,$y ${w}x${h}, not 60,40 539x350"
sleep 0.5
shot "21-restored"
keys "$editor" alt+F4
rc=0
wait_exit "$third" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc after the close box"
[ "$(placement UNIT1)" = "$stored" ] || fail "the placement changed to '$(placement UNIT1)'"

# check_att FILE VALUE: Att of slot ３, tab 0 is VALUE, every other byte as
# in the original file.
check_att() {
  python3 - "$work/data" "$1" "$2" <<'EOF' || fail "$1 is not the original with Att $2"
import sys
d, name, value = sys.argv[1], sys.argv[2], int(sys.argv[3])
expected = bytearray(open(d + "/original.dat", "rb").read())
expected[2880 + 4] = value
sys.exit(0 if open(d + "/" + name, "rb").read() == expected else 1)
EOF
}
# write_att VALUE SHOT: with slot ３ chosen, Att becomes VALUE and the file
# is written.
write_att() {
  click "$editor" "$edit_x" "$(edit_y 3)"
  replace "$editor" "$1"
  click "$editor" "$button_x" "$(button_y 3)"
  answer '^saveedit$' Return "$2"
}
mkdir -p "$work/data/given" "$work/data/handed" "$work/data/dropped"
for d in given handed dropped; do cp "$work/data/original.dat" "$work/data/$d/savedata.dat"; done

step "a file on the command line"
start "$(zpath "$work/data/given/savedata.dat")"; fourth=$started
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$(slot_x 3)" "$slot_y"
shot "13-given"
write_att 42 "14-given-written"
check_att given/savedata.dat 42

step "a later start hands its file to the running copy, which asks about unsaved edits first"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 50                          # not written
start "$(zpath "$work/data/handed/savedata.dat")"; fifth=$started
rc=0
wait_exit "$fifth" || rc=$?
[ "$rc" = 0 ] || fail "the later start with a file ended with $rc"
question Escape                               # keeps the edits, loads nothing
shows_edit 4 50
start "$(zpath "$work/data/handed/savedata.dat")"; fifth=$started
rc=0
wait_exit "$fifth" || rc=$?
[ "$rc" = 0 ] || fail "the later start with a file ended with $rc"
question Tab Return                           # いいえ: throws them away
sleep 0.5
shot "15-handed"
shows_edit 4 "$(python3 -c "import sys; print(open(sys.argv[1], 'rb').read()[2880 + 4])" "$work/data/original.dat")"
write_att 43 "16-handed-written"
check_att handed/savedata.dat 43
check_att given/savedata.dat 42

step "keys: Ctrl+S writes from an edit box, F1 opens the help, Ctrl+O the dialog"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 45
keys "$editor" ctrl+s
answer '^Saveedit$' Return "16k-ctrl-s"
check_att handed/savedata.dat 45
keys "$editor" F1
help=$(wait_window 'ヘルプ$')
keys "$help" Escape
wait_gone "$help"
keys "$editor" ctrl+o
dialog=$(wait_window '^Open$')
shot "16k-ctrl-o"
keys "$dialog" Escape
wait_gone "$dialog"

if [ -n "$xdnd_drop" ]; then
  step "a file dropped onto the window"
  "$xdnd_drop" "$editor" 300 200 "file://$work/data/dropped/savedata.dat"$'\r\n' || fail "the drop was not taken"
  sleep 0.5
  shot "17-dropped"
  write_att 44 "18-dropped-written"
  check_att dropped/savedata.dat 44
  check_att handed/savedata.dat 45
  loaded=dropped/savedata.dat att=44
else
  loaded=handed/savedata.dat att=45
fi
check_att given/savedata.dat 42

step "Alt+F4 with unsaved edits asks; without them it closes at once"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 60
keys "$editor" alt+F4
question Escape
kill -0 "$fourth" 2>/dev/null || fail "the editor ended after Escape"
keys "$editor" alt+F4
question Tab Return                           # いいえ
rc=0
wait_exit "$fourth" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"
check_att "$loaded" "$att"

step "the game saves while the editor is open: the write asks first, and each answer does what it says"
# game_saves ATT DEF: the game replaces changed/savedata.dat, as games do, by
# a newer file: the original with that Att and Def in the record of slot
# ３, and another byte changed too.
game_saves() {
  python3 - "$work/data" "$1" "$2" <<'EOF'
import os, sys
d, att, defence = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray(open(d + "/original.dat", "rb").read())
b[2880 + 4], b[2880 + 6], b[100] = att, defence, b[100] ^ 0x5A
open(d + "/changed/game.tmp", "wb").write(b)
os.replace(d + "/changed/game.tmp", d + "/changed/savedata.dat")
EOF
}
# changed_holds ATT DEF: changed/savedata.dat is the game's file with that
# Att and Def.
changed_holds() {
  python3 - "$work/data" "$1" "$2" <<'EOF' || fail "changed/savedata.dat does not hold Att $1 and Def $2 over the game's file"
import sys
d, att, defence = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray(open(d + "/original.dat", "rb").read())
b[2880 + 4], b[2880 + 6], b[100] = att, defence, b[100] ^ 0x5A
sys.exit(0 if open(d + "/changed/savedata.dat", "rb").read() == b else 1)
EOF
}
# outside_change KEYS [SHOT]: the question about a file changed since the
# load appears and gets the keys.
outside_change() {
  local box
  box=$(wait_window '^ファイルが書き換えられています$')
  shot "${2:-outside-change}"
  message_text 'ファイルが書き換えられています' | grep -q 'ほかのプログラム' ||
    fail "the question says '$(message_text 'ファイルが書き換えられています')'"
  keys "$box" $1
  wait_gone "$box"
}
mkdir -p "$work/data/changed"
cp "$work/data/original.dat" "$work/data/changed/savedata.dat"
start "$(zpath "$work/data/changed/savedata.dat")"; changer=$started
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$(slot_x 3)" "$slot_y"
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 50
game_saves 30 12
click "$editor" "$button_x" "$(button_y 3)"
outside_change Escape "19-outside-change"     # nothing written, the edit stays
changed_holds 30 12
shows_edit 4 50
click "$editor" "$button_x" "$(button_y 3)"
outside_change Return                         # はい: only the Att typed, onto the game's file
answer '^saveedit$' Return "19-merged"
changed_holds 50 12
shows_edit 5 12
click "$editor" "$edit_x" "$(edit_y 3)"
replace "$editor" 55
game_saves 31 13
click "$editor" "$button_x" "$(button_y 3)"
outside_change "Tab Return"                   # いいえ: the game's file again, the edit gone
changed_holds 31 13
shows_edit 4 31
shows_edit 5 13
keys "$editor" alt+F4                         # nothing unsaved: no question
rc=0
wait_exit "$changer" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"

step "a help file of the classic help system gets a message"
mkdir -p "$work/data/winhelp"
cp "$exe" "$work/data/winhelp/saveedit.exe"
printf '?_\003\000\377\000\020\000' >"$work/data/winhelp/saveedit.HLP"
(cd "$work/data" && exec wine "$work/data/winhelp/saveedit.exe" </dev/null >>"$work/program.log" 2>&1) &
helpless=$!
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$button_x" "$(button_y 4)"
wait_window '^ヘルプ$' >/dev/null
message_text 'ヘルプ' | grep -q 'Windows ヘルプ形式' || fail "the help button says '$(message_text 'ヘルプ')'"
answer '^ヘルプ$' Return "23-winhelp"
keys "$editor" alt+F4
rc=0
wait_exit "$helpless" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"

step "a placement no window can have: the editor starts on the screen"
for value in Top=0x80000000 Left=0x7fffffff Width=0x10000 Height=0x7fffffff; do
  wine reg add 'HKLM\SOFTWARE\QOR\TARVOSEL\UNIT1' /v "${value%%=*}" /t REG_DWORD /d "${value#*=}" /f \
    </dev/null >/dev/null 2>&1 || fail "could not store $value"
done
start; sixth=$started
editor=$(wait_window '^ヴェルノア$' 60)
read -r x y w h < <(geometry "$editor")
sleep 0.5
shot "22-damaged-placement"
[ "$w" -le $screen_w ] && [ "$h" -le $screen_h ] && [ "$x" -lt $screen_w ] && [ $((x + w)) -gt 0 ] &&
  [ "$y" -ge 0 ] && [ "$y" -lt $screen_h ] || fail "the editor is at $x,$y ${w}x${h}, not on the screen"
keys "$editor" alt+F4
rc=0
wait_exit "$sixth" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc after the close box"
read -r _ _ width height < <(placement UNIT1)
[ "${width:-0}" -le $screen_w ] && [ "${height:-0}" -le $screen_h ] || fail "stored placement '$(placement UNIT1)'"
step "options: the version on the output, the usage in a box where there is none"
version=$(wine "$exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ "$version" == "saveedit "[0-9]* ]] || fail "--version printed '$version'"
rc=0
wine "$exe" --bogus </dev/null >/dev/null 2>"$work/bogus.err" || rc=$?
[ "$rc" = 2 ] && grep -q -- '--bogus' "$work/bogus.err" || fail "--bogus ended with $rc: $(cat "$work/bogus.err")"
# Started by start.exe, as from Explorer, the program has no output.
(cd "$work/data" && exec wine start /wait /unix "$exe" --help </dev/null >/dev/null 2>&1) &
helper=$!
answer '^Saveedit$' Return "23-help-box"
rc=0
wait_exit "$helper" || rc=$?
[ "$rc" = 0 ] || fail "--help in a box ended with $rc"
[ -z "$(xdotool search --onlyvisible --name '^ヴェルノア$' 2>/dev/null)" ] || fail "--help opened the editor"

# expect_scaled SCALE SHOT: the editor's client area and its controls at
# their layout's places times SCALE (readwidgets.exe --bounds), and every
# caption of a button, a label and a radio button whole inside its control
# in the screenshot SHOT: none touches the control's edge, as one cut off
# by it does.
expect_scaled() {
  local bounds
  bounds=$(wine "$readwidgets" 'ヴェルノア' --bounds </dev/null 2>/dev/null | tr -d '\r')
  shot_window "$editor" "$2"
  python3 - "$1" "$work/screens/$2.png" "$bounds" <<'EOF' || fail "at scale $1 the controls are not where the layout puts them, or a caption is cut:
$bounds"
import subprocess, sys
scale, png = int(sys.argv[1]), sys.argv[2]
lines = [l.split() for l in sys.argv[3].splitlines() if l.strip()]
ok = True
def check(what, good):
    global ok
    if not good:
        print(what)
        ok = False
client = next(l for l in lines if l[0] == "client")
check("client %s x %s" % (client[1], client[2]), (int(client[1]), int(client[2])) == (539 * scale, 350 * scale))
controls = [(l[0], *map(int, l[1:])) for l in lines if l[0] != "client"]
# The layout's buttons, edit boxes (the tab control is at 16, 64), group box
# and tab control.
designed = {("button", 384, 16 + 40 * i, 137, 25) for i in range(6)}
designed |= {("edit", 16 + 136, 64 + 56 + 32 * i, 57, 23) for i in range(6)} | {("edit", 16 + 240, 64 + 88, 57, 23)}
designed |= {("group", 16, 8, 353, 41), ("tab", 16, 64, 353, 257)}
for kind, x, y, w, h in sorted(designed):
    check("%s %d,%d %dx%d is not at its place" % (kind, x, y, w, h),
          (kind, x * scale, y * scale, w * scale, h * scale) in controls)
data = subprocess.run(["convert", png, "ppm:-"], capture_output=True, check=True).stdout
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
def dark(x, y):
    i = 3 * (y * width + x)
    return 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2] < 110
for kind, x, y, w, h in controls:
    if kind not in ("button", "label", "radio"):
        continue
    inset = 3 * scale if kind == "button" else 0
    x0, x1, y0, y1 = x + inset, x + w - inset, y + inset, y + h - inset
    columns = [cx for cx in range(max(x0, 0), min(x1, width))
               if any(dark(cx, cy) for cy in range(max(y0, 0), min(y1, height)))]
    check("%s at %d,%d: no caption" % (kind, x, y), columns)
    if columns:
        check("%s at %d,%d %dx%d: its caption %d..%d reaches its edge" % (kind, x, y, w, h, columns[0], columns[-1]),
              (kind != "button" or columns[0] > x0) and columns[-1] < x1 - 1)
sys.exit(0 if ok else 1)
EOF
}

step "a form follows its window to a monitor of another DPI (WM_DPICHANGED)"
wine "$win32/tests/win32/dpichange_test.exe" </dev/null >"$work/dpichange.log" 2>&1 ||
  { cat "$work/dpichange.log"; fail "the DPI change test failed"; }

step "at 96 dots per inch: the layout's places, no caption cut"
wine reg delete 'HKLM\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
start "$(zpath "$work/data/given/savedata.dat")"; seventh=$started
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" "$(slot_x 3)" "$slot_y"
sleep 0.5
expect_scaled 1 "23-96dpi"
keys "$editor" alt+F4
rc=0
wait_exit "$seventh" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"

step "at 192 dots per inch: every window twice as large, no caption cut"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
  fail "could not set 192 dots per inch"
wine reg delete 'HKLM\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
start "$(zpath "$work/data/given/savedata.dat")"; eighth=$started
editor=$(wait_window '^ヴェルノア$' 60)
sleep 0.5
click "$editor" $((2 * $(slot_x 3))) $((2 * slot_y))
sleep 0.5
expect_scaled 2 "24-192dpi"
click "$editor" $((2 * button_x)) $((2 * $(button_y 5)))   # the about box, twice as large too
about=$(wait_window '^About\.\.\.$')
sleep 1.5
read -r _ _ aw ah < <(geometry "$about")
[ "$aw $ah" = "688 604" ] || fail "the about box's client area is ${aw}x${ah} at 192 dpi, not 688x604"
shot_window "$about" "25-about-192dpi"
keys "$about" Escape
wait_gone "$about"
keys "$editor" alt+F4
rc=0
wait_exit "$eighth" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with $rc"
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
step "all passed"

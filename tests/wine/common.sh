# For the shell tests that start saveedit.exe under Wine on an X server of
# their own (dist_test.sh; the window test is wine_window_test.cpp); source
# it once $test_name and $work are set. start_wine_session sets
# up, for the test alone:
#   - a 32-bit Wine prefix, $work/wineprefix, made once (wineboot, then the
#     Japanese fonts) and its own wineserver, so that the mutex and the
#     placement a test sees are the program's;
#   - an Xvfb server (DISPLAY), ended with the wineserver when the test ends.
# The helpers below (fail, step, zpath, wait_window, click, keys, answer...)
# drive the windows; screenshots go to $work/screens.

fail() {
  echo "$test_name: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

# A 32-bit prefix of the test's own: its wineserver and its registry are
# nobody else's, so the mutex and the placement seen here are the program's.
export WINEPREFIX="$work/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
export HOME="${HOME:-$work}"
unset WAYLAND_DISPLAY DISPLAY

# A Linux path as Wine's drive Z: shows it.
zpath() { printf 'Z:%s' "${1//\//\\}"; }

# Made once: wineboot, then the Japanese fonts. The two window fonts of the
# layouts are replaced by the IPA Gothic fonts; Wine's dialogs and message
# boxes (Tahoma) find Japanese glyphs through the system font link to
# "MS UI Gothic", which is IPA P Gothic here.
make_prefix() {
  local ready="$WINEPREFIX/.saveedit-window-ready"
  exec 9>"$work/wineprefix.lock"
  flock 9
  if [ ! -e "$ready" ]; then
    step "new Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" ipa=/usr/share/fonts/opentype/ipafont-gothic
    mkdir -p "$fonts"
    ln -sf "$ipa/ipag.ttf" "$ipa/ipagp.ttf" "$fonts/"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
      '"ＭＳ Ｐゴシック"="IPAPGothic"' '"ＭＳ ゴシック"="IPAGothic"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
      '"MS UI Gothic"="IPAPGothic"' '' | iconv -f UTF-8 -t UTF-16 >"$work/fonts.reg"
    wine reg import "$(zpath "$work/fonts.reg")" </dev/null >/dev/null 2>&1 ||
      fail "the font settings could not be imported"
    wineserver -w
    touch "$ready"
  fi
  flock -u 9
  exec 9>&-
}

xvfb_pid=""
cleanup() {
  # Ends this prefix's programs and server, then the X server.
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}

start_wine_session() {
  make_prefix
  trap cleanup EXIT
  # Xvfb picks a free display and writes its number once it is ready. The
  # number of an earlier run must not be read before the new one is written.
  rm -f "$work/display"
  # Large enough for the editor at 192 dots per inch.
  screen_w=2048 screen_h=1536
  Xvfb -displayfd 3 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  # One server for the whole test; it ends by itself 30 seconds after the
  # last program, should the clean-up not come.
  wineserver -p30
}

# --- helpers ---------------------------------------------------------------

# wait_window PATTERN [SECONDS]: the id of a window whose title matches.
wait_window() {
  local id
  for _ in $(seq $((${2:-20} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  shot "missing"
  fail "no window '$1' within ${2:-20} s"
}
# wait_gone ID [SECONDS]: the window has been closed.
wait_gone() {
  for _ in $(seq $((${2:-20} * 10))); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  shot "still-open"
  fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) is still open"
}
# wait_exit PID [SECONDS]: the program has ended; its exit code.
wait_exit() {
  for _ in $(seq $((${2:-20} * 10))); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  fail "program $1 did not end"
}
shot() { import -window root "$work/screens/$1.png"; }
# click WINDOW X Y: a left click at a point of the window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# keys WINDOW KEY...: keys to the window, which gets the keyboard first.
keys() {
  local w=$1; shift
  xdotool windowfocus --sync "$w"
  xdotool key --delay 60 "$@"
  sleep 0.3
}
# replace WINDOW TEXT: the focused edit box's whole text becomes TEXT.
replace() {
  keys "$1" End shift+Home
  xdotool type --delay 40 "$2"
  sleep 0.2
}
# answer TITLE KEY: a message box with that title appears and gets the key.
answer() {
  local box
  box=$(wait_window "$1")
  shot "${3:-box}"
  keys "$box" "$2"
  wait_gone "$box"
}
# Centre of the editor's controls, in client coordinates (the layout's).
slot_x() { echo $((16 + 8 + ($1 - 1) * 42 + 10)); }
slot_y=34
button_x=452
button_y() { echo $((16 + ($1 - 1) * 40 + 12)); }
edit_x=$((16 + 136 + 28))
# The edit box of row N: 1 Level, 2 Vitality (Edit2), 3 Att, 4 Def, 5 Dex, 6 Mov.
edit_y() { echo $((64 + 56 + ($1 - 1) * 32 + 11)); }

# shellcheck shell=bash
# Shared by the scripts that run the editor on their own X server; source it.
#
#   xvfb_require NAME TOOL...   exit 2 unless Xvfb and every TOOL are on PATH
#   xvfb_start NAME [WxH]       make $work (a temporary folder), start Xvfb on a
#                               free display (1024x768 unless given), export
#                               DISPLAY, set $xvfb_pid
#
# NAME starts the error messages. On exit the process in $app_pid (set it when
# starting the program under test) and the X server are ended and $work is
# removed.
#
#   ticks PID                   the user and system time of a process so far,
#                               in clock ticks
#   wakeups PID                 how often it has gone to sleep and woken so far
#                               (its voluntary context switches)

xvfb_require() {
  local name=$1 tool
  shift
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/setup-deps.sh gui)" >&2; exit 2; }
  done
}

xvfb_start() {
  local name=$1 size=${2:-1024x768}
  work=$(mktemp -d)
  xvfb_pid=""
  app_pid=""
  trap _xvfb_cleanup EXIT

  # Xvfb picks a free display and writes its number once it is ready.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "$name: Xvfb did not start" >&2; exit 2; }
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
}

ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }  # the fields after the command name
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}

wakeups() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/status"; }

_xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

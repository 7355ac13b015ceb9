#!/usr/bin/env bash
# The editor's window on its own X server: start-up until the window is
# mapped against a minimal FLTK window of the same size (alternating rounds),
# then the resident memory with a save file loaded, and the CPU time and
# wake-ups while it sits idle.
#
#   bench/window_bench.sh [BUILD_DIR] [ROUNDS]
#
# Targets: start-up at most 1.5 times the minimal program, at most 20 MB
# resident, no CPU time and no wake-ups while idle. Exit status 0 when all
# are met, 1 when one is missed, 2 when a measurement could not be made.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-15}
program="$build/shell/saveedit"
for f in "$program" "$build/bench/window_startup" "$build/bench/minimal_window"; do
  [ -x "$f" ] || { echo "window_bench: $f is missing; build first (make)" >&2; exit 2; }
done
xvfb_require window_bench xdotool

xvfb_start window_bench
failed=0

echo "== start-up until the window is mapped"
"$build/bench/window_startup" "$program" "$build/bench/minimal_window" "$rounds" || {
  status=$?
  [ $status -eq 3 ] && failed=1 || exit 2
}

echo "== the editor with a save file loaded"
mkdir -m 700 "$work/run" "$work/state" "$work/home" "$work/data"
head -c 10000 /dev/urandom >"$work/data/savedata.dat"
(cd "$work/data" && XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" HOME="$work/home" \
  exec "$program") >"$work/app.log" 2>&1 &
app_pid=$!
editor=$(timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ヴェルノア$' | head -n 1) ||
  { echo "window_bench: the editor window did not appear" >&2; cat "$work/app.log" >&2; exit 2; }
xdotool mousemove --window "$editor" 452 28 click 1  # the load button
dialog=$(timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ファイルを開く$' | head -n 1) ||
  { echo "window_bench: the open-file dialog did not appear" >&2; exit 2; }
xdotool windowfocus --sync "$dialog" type "$work/data/savedata.dat"
xdotool key Return
xdotool windowfocus --sync "$editor"
xdotool mousemove --window "$editor" 129 35 click 1  # slot ３: the editing area opens
sleep 1

rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
echo "resident memory: $((rss_kb / 1024)).$(((rss_kb % 1024) * 10 / 1024)) MB (target <= 20 MB)"
[ "$rss_kb" -le $((20 * 1024)) ] || failed=1

idle=5
t0=$(ticks "$app_pid")
s0=$(wakeups "$app_pid")
sleep "$idle"
t1=$(ticks "$app_pid")
s1=$(wakeups "$app_pid")
echo "idle for ${idle} s: $((t1 - t0)) clock ticks of CPU, $((s1 - s0)) wake-ups (target 0 and 0)"
[ $((t1 - t0)) -eq 0 ] && [ $((s1 - s0)) -eq 0 ] || failed=1
exit $failed

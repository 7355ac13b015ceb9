#!/usr/bin/env bash
# The editor following its file, on its own X server: first its CPU time
# and wake-ups over 10 seconds idle with a file loaded and watched, beside
# a minimal FLTK window idle over the same 10 seconds as the reference; then
# how soon it shows what a "game" saved (bench/watch_latency.cpp), against
# the floor of a bare watch of the folder, round by round.
#
#   bench/watch_bench.sh [BUILD_DIR] [ROUNDS]
#
# Targets: no CPU time and no wake-ups while idle; the new values shown
# less than 150 ms after the quiet moment. Exit status 0 when both are met,
# 1 when one is missed, 2 when a measurement could not be made.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-20}
program="$build/shell/saveedit"
for f in "$program" "$build/bench/watch_latency" "$build/bench/minimal_window"; do
  [ -x "$f" ] || { echo "watch_bench: $f is missing; build first (make)" >&2; exit 2; }
done
xvfb_require watch_bench xdotool

xvfb_start watch_bench
failed=0
# The quiet moment of the editor's layout (editor/Unit1.dfm).
quiet=$(awk '/QuietTime =/ { print $3 }' "$root/editor/Unit1.dfm")

mkdir -m 700 "$work/run" "$work/state" "$work/home" "$work/data"
head -c 10000 /dev/urandom >"$work/data/savedata.dat"
(cd "$work/data" && XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" HOME="$work/home" \
  exec "$program" savedata.dat) >"$work/app.log" 2>&1 &
app_pid=$!
editor=$(timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ヴェルノア$' | head -n 1) ||
  { echo "watch_bench: the editor window did not appear" >&2; cat "$work/app.log" >&2; exit 2; }
sleep 0.5
xdotool mousemove --window "$editor" 45 35 click 1  # slot １: the editing area opens
"$build/bench/minimal_window" >/dev/null 2>&1 &
reference_pid=$!
sleep 1

idle=10
t0=$(ticks "$app_pid") s0=$(wakeups "$app_pid") r0=$(ticks "$reference_pid") q0=$(wakeups "$reference_pid")
sleep "$idle"
t1=$(ticks "$app_pid") s1=$(wakeups "$app_pid") r1=$(ticks "$reference_pid") q1=$(wakeups "$reference_pid")
kill "$reference_pid"
echo "== idle for ${idle} s with the file watched"
echo "editor:            $((t1 - t0)) clock ticks of CPU, $((s1 - s0)) wake-ups (target 0 and 0)"
echo "minimal FLTK window: $((r1 - r0)) clock ticks of CPU, $((q1 - q0)) wake-ups (reference)"
[ $((t1 - t0)) -eq 0 ] && [ $((s1 - s0)) -eq 0 ] || failed=1

echo "== from the game's save to the new values in the window (quiet moment ${quiet} ms)"
"$build/bench/watch_latency" "$editor" "$work/data/savedata.dat" "$rounds" "$quiet" || {
  status=$?
  [ $status -eq 3 ] && failed=1 || exit 2
}
exit $failed

#!/usr/bin/env bash
# A later start that hands its file to the running copy: its time against
# the floor of the same hand-over done by hand (a process that connects to
# the socket, sends the path and reads the answer), in alternating rounds,
# then the system calls of one such start (strace -f -c) and whether it
# touched the X server.
#
#   bench/handover_bench.sh [BUILD_DIR] [ROUNDS]
#
# Targets: at most 3 times the floor, and no connection to the X server.
# Exit status 0 when both are met, 1 when one is missed, 2 when a
# measurement could not be made.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-30}
program="$build/shell/saveedit"
for f in "$program" "$build/bench/handover_start"; do
  [ -x "$f" ] || { echo "handover_bench: $f is missing; build first (make)" >&2; exit 2; }
done
xvfb_require handover_bench xdotool strace

xvfb_start handover_bench
mkdir -m 700 "$work/run" "$work/state" "$work/home" "$work/data"
head -c 10000 /dev/urandom >"$work/data/savedata.dat"
export XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" HOME="$work/home"
(cd "$work/data" && exec "$program") >"$work/app.log" 2>&1 &
app_pid=$!
timeout 10 xdotool search --sync --all --pid "$app_pid" --name '^ヴェルノア$' >/dev/null ||
  { echo "handover_bench: the editor window did not appear" >&2; cat "$work/app.log" >&2; exit 2; }
socket="$work/run/saveedit/AppMutex.sock"
[ -S "$socket" ] || { echo "handover_bench: no socket at $socket" >&2; exit 2; }

failed=0
echo "== a later start handing over $work/data/savedata.dat (DISPLAY=$DISPLAY), against the floor"
"$build/bench/handover_start" "$program" "$socket" "$work/data/savedata.dat" "$rounds" | tee "$work/rounds.txt"
ratio=$(awk '/^median:/ { print $NF }' "$work/rounds.txt")
echo "ratio $ratio (target <= 3)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }' || failed=1

echo "== system calls of one later start"
strace -f -qq -c -o "$work/calls.txt" "$program" "$work/data/savedata.dat"
strace -f -qq -e trace=connect -o "$work/connects.txt" "$program" "$work/data/savedata.dat"
echo "most frequent:"
awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" { print $NF, $4 }' "$work/calls.txt" |
  sort -k2 -n -r | head -n 6 | awk '{ printf "  %-14s %s\n", $1, $2 }'
echo "total: $(awk '$NF == "total" { print $4 }' "$work/calls.txt")"
x_connections=$(grep -c 'X11-unix' "$work/connects.txt" || true)
echo "connections to the X server: $x_connections (target 0)"
[ "$x_connections" = 0 ] || failed=1
exit $failed

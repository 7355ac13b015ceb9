#!/usr/bin/env bash
# CPU used by the whole editor while its about box is open, under Xvfb.
#
#   bench/about_cpu.sh [path/to/saveedit] [seconds]
#
# Starts its own X server and the editor, measures the program's user and
# system time from /proc over SECONDS (10 by default) with the editor idle as
# a reference, then opens the about box from the editor's about button, lets
# the credits scroll for a second and measures again. The X server's own time
# is shown beside each figure. The box draws ten frames a second; the limit
# is 2 % of one core on average for the program with the box open. Exit status
# 0 when within the limit, 1 when over it, 2 when the measurement could not be
# made.
set -euo pipefail
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"

program=${1:-build/shell/saveedit}
seconds=${2:-10}
limit_percent=2

xvfb_require about_cpu xdotool
[ -x "$program" ] || { echo "about_cpu: no program at $program" >&2; exit 2; }

xvfb_start about_cpu

# A private state and runtime folder: no remembered placement, no lock held
# by another copy.
mkdir -m 700 "$work/runtime" "$work/state"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" "$program" >"$work/app.log" 2>&1 &
app_pid=$!

editor=$(timeout 10 xdotool search --sync --name 'ヴェルノア' | head -n 1) ||
  { echo "about_cpu: the editor window did not appear" >&2; exit 2; }

hz=$(getconf CLK_TCK)

# measure LABEL: prints the program's and the X server's share of one core
# over $seconds and leaves the program's in $percent.
measure() {
  local app0 x0 ns0 app1 x1 ns1 xpercent
  app0=$(ticks "$app_pid")
  x0=$(ticks "$xvfb_pid")
  ns0=$(date +%s%N)
  sleep "$seconds"
  app1=$(ticks "$app_pid")
  x1=$(ticks "$xvfb_pid")
  ns1=$(date +%s%N)
  kill -0 "$app_pid" 2>/dev/null || { echo "about_cpu: the program ended during the measurement" >&2; exit 2; }
  percent=$(awk -v t=$((app1 - app0)) -v hz="$hz" -v ns=$((ns1 - ns0)) 'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }')
  xpercent=$(awk -v t=$((x1 - x0)) -v hz="$hz" -v ns=$((ns1 - ns0)) 'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }')
  printf '%-16s program %5s %%, X server %5s %% of one core over %s s\n' "$1:" "$percent" "$xpercent" "$seconds"
}

sleep 1  # the editor's first drawing is not part of its idle time
measure "editor idle"

# The about button: 137 x 25 at (384, 176) in the editor's client area.
xdotool mousemove --window "$editor" $((384 + 68)) $((176 + 12)) click 1
timeout 10 xdotool search --sync --name '^About\.\.\.$' >/dev/null ||
  { echo "about_cpu: the about box did not open" >&2; exit 2; }
sleep 1
measure "about box open"

echo "limit for the program with the box open: ${limit_percent} %"
awk -v p="$percent" -v l="$limit_percent" 'BEGIN { exit !(p <= l) }'

#!/usr/bin/env bash
# The Windows program's start-up under Wine, on its own X server: until its
# window is mapped and until its first complete frame, against a plain Win32
# program with the same windows and the same manifest (bench/plain_window.cpp),
# in alternating rounds.
#
#   bench/wine_bench.sh [BUILD_DIR] [WIN32_BUILD_DIR] [ROUNDS]
#
# Target: both at most 1.3 times the plain program's. Exit status 0 when met,
# 1 when missed, 2 when a measurement could not be made. The Wine prefix is
# the window test's (BUILD_DIR/tests/wine/wineprefix, with the Japanese
# fonts), made by that test if it is not there yet.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
build=$(cd "${1:-$root/build}" && pwd)
win32=$(cd "${2:-$root/build-win32}" && pwd)
rounds=${3:-11}
editor="$win32/shell/saveedit.exe"
plain="$win32/bench/plain_window.exe"
for f in "$editor" "$plain" "$build/bench/wine_startup"; do
  [ -e "$f" ] || { echo "wine_bench: $f is missing; build first (make build windows)" >&2; exit 2; }
done
xvfb_require wine_bench wine wineserver

export WINEPREFIX="$build/tests/wine/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
[ -e "$WINEPREFIX/.saveedit-window-ready" ] ||
  { echo "wine_bench: no Wine prefix at $WINEPREFIX; run the window test once (ctest -R wine_window)" >&2; exit 2; }

xvfb_start wine_bench
# A server of this run's own (one left by another, with its programs on
# another display, would stand in the way), kept for the whole run as a
# desktop session keeps it; it ends by itself 30 seconds after the last
# program.
wineserver -k 2>/dev/null || true
wineserver -p30
wine wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true; _xvfb_cleanup' EXIT
wine reg delete 'HKLM\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\SOFTWARE\QOR' /f >/dev/null 2>&1 || true
# At 96 dots per inch, whatever scale the window test's last case left.
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true

echo "== start-up under Wine until the window is mapped and drawn"
status=0
"$build/bench/wine_startup" "$editor" "$plain" "$rounds" || status=$?
case $status in
  0) exit 0 ;;
  3) exit 1 ;;
  *) exit 2 ;;
esac

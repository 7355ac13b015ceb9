#!/usr/bin/env bash
# Runs programs of the Windows cross build under Wine, in a 32-bit prefix of
# the build's own (so that nothing outside the build folder is touched).
#
#   wine-run.sh PREFIX program.exe [args...]   run a program; its exit code
#   wine-run.sh --start PREFIX                 create the prefix if needed (wineboot -i)
#                                              and keep a wineserver for the test run
#   wine-run.sh --stop PREFIX                  end that wineserver
set -euo pipefail

mode=run
case "${1:-}" in
  --start) mode=start; shift ;;
  --stop) mode=stop; shift ;;
esac
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--start|--stop] PREFIX [program args...]" >&2; exit 2; }

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "wine-run: Wine is not installed (scripts/setup-deps.sh wine installs it)" >&2
  exit 2
fi

prefix=$(realpath -m "$1"); shift
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The same locale every run: the prefix's folder names depend on it. Its ANSI
# code page (1252) cannot hold Japanese, which proves that every text reaches
# Windows through the wide (UTF-16) calls.
export LC_ALL=C.UTF-8
export HOME="${HOME:-$prefix}"
# Console programs need no display; without one no window can pop up either.
unset DISPLAY WAYLAND_DISPLAY

ready="$prefix/.saveedit-ready"
# Creates the prefix once; a lock keeps programs started side by side from
# creating it twice.
make_prefix() {
  [ -e "$ready" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$ready" ]; then
    rm -rf "$prefix"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$ready"
  fi
  flock -u 9
  exec 9>&-
}

case "$mode" in
  start)
    make_prefix
    # One server and one set of Wine's own programs (services, explorer) for
    # the whole run saves each test the second or two of starting them, and
    # as they are started here they hold no test's output open. The server
    # ends by itself a minute after the last program, should --stop not come.
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    wine wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  run)
    make_prefix
    exec wine "$@"
    ;;
esac

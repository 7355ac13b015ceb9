#!/usr/bin/env bash
# A whole `savetool set` and the editor's write, each with the backup, the
# save and the history copy, and a whole `savetool show`, against a floor
# made by hand that does the same I/O (temporary file, fsync, rename, the
# history copy; for show a plain read of the file), at 9.8 KB and 256 MiB.
# Every run is a fresh process after sync and a pause, the floor and the
# side measured against it taking turns. Prints the medians of time and
# peak memory and the ratios (targets: at most 1.3 of the floor's time, and
# a peak of at most 1.3 times the file). --baseline=BUILD_DIR runs another
# build's savetool and benchmark beside them, in the same rounds.
#
# usage: bench/savewrite_vs_floor.sh [BUILD_DIR] [--rounds=N] [--sizes=BYTES,...] [--pause=SECONDS]
#                                    [--baseline=BUILD_DIR] [--dir=FOLDER]
#
# Builds nothing: build first (`make`). The files go to FOLDER, by default
# BUILD_DIR/bench, which should lie on the disk to be measured. The exit
# status is 3 when a target is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
exe="$build/bench/savewrite_bench"
if [ ! -x "$exe" ]; then
  echo "savewrite_vs_floor: $exe is missing; build first (make)" >&2
  exit 2
fi
exec "$exe" --dir="$build/bench" --rounds=5 --pause=3 "$@"

#!/usr/bin/env bash
# A whole `savetool set` and the editor's write, each with the backup, the
# save and the history copy, against a floor made by hand with the same
# guarantees (temporary file, fsync, rename, the history copy), at 9.8 KB
# and 256 MiB, in alternating rounds. Prints the medians of time and peak
# memory and the ratios (targets: at most 1.3 of the floor's time, and a
# peak of at most 1.3 times the file).
#
# usage: bench/savewrite_vs_floor.sh [BUILD_DIR] [--rounds=N] [--sizes=BYTES,...] [--dir=FOLDER]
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
exec "$exe" --dir="$build/bench" --rounds=7 "$@"

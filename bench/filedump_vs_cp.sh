#!/usr/bin/env bash
# Loading and saving a large file (256 MiB) through TQorFileDump against `cp`
# of the same file followed by `sync` of the copy, in alternating rounds.
# Prints every round, the medians and their ratio (the target is <= 1.3).
#
# usage: bench/filedump_vs_cp.sh [BUILD_DIR] [--size-mib=N] [--rounds=N] [--dir=FOLDER]
#
# Builds nothing: build first (`make`). The files go to FOLDER, by default
# BUILD_DIR/bench, which should lie on the disk to be measured. The exit
# status is 3 when the ratio misses the target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
exe="$build/bench/filedump_bench"
if [ ! -x "$exe" ]; then
  echo "filedump_vs_cp: $exe is missing; build first (make)" >&2
  exit 2
fi
exec "$exe" --dir="$build/bench" --size-mib=256 --rounds=7 "$@"

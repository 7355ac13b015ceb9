#!/usr/bin/env bash
# Runs the fuzz targets of a build made with SAVEEDIT_FUZZ (make fuzz), side
# by side, each for TIME seconds, from its seed corpus in tests/fuzz/corpus/
# and what it found in earlier runs (BUILD_DIR/corpus/). A crash, a leak or a
# timeout of any target fails the run and shows the end of its log; the input
# that did it is kept in BUILD_DIR/crashes/.
#   fuzz.sh BUILD_DIR TIME TARGET...
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR TIME TARGET...}" && pwd)
time=${2:?usage: fuzz.sh BUILD_DIR TIME TARGET...}
shift 2
targets=("$@")

mkdir -p "$build/crashes"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  echo "fuzz: $t for $time s"
  "$build/tests/fuzz/$t" -max_total_time="$time" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$src/tests/fuzz/corpus/$t" 2>"$build/$t.log" &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -E '^stat::number_of_executed_units' "$build/$t.log")"
  else
    tail -n 40 "$build/$t.log"
    echo "fuzz: $t failed (its log: $build/$t.log)" >&2
    status=1
  fi
done
exit "$status"

#!/usr/bin/env bash
# make check: every build, every test, the fuzz runs and the sanitizer run,
# side by side where they can go:
#   - the native, Windows and sanitizer builds (make build, windows,
#     sanitize) start at once, each writing to a log in its folder; the
#     sanitizer's at a lower priority, as nothing waits for it;
#   - once the native build is done the tests start, and the fuzz runs
#     (make fuzz) beside them; the tests under Wine wait for the Windows
#     build (scripts/windows.sh builds a folder once at a time);
#   - the tests print as they go; then comes what became of each other
#     step (a failed one with its log), and the tests' summary last.
# Any failure fails the whole.
#   check.sh MAKE BUILD WIN32_BUILD FUZZ_BUILD SANITIZE_BUILD JOBS
set -uo pipefail
make=${1:?usage: check.sh MAKE BUILD WIN32_BUILD FUZZ_BUILD SANITIZE_BUILD JOBS}
build=$2 win32=$3 fuzz=$4 sanitize=$5 jobs=$6

declare -A folder=([build]=$build [windows]=$win32 [fuzz]=$fuzz [sanitize]=$sanitize)
declare -A title=([build]="native build" [windows]="Windows build" [fuzz]="fuzz runs" [sanitize]="sanitizer run")
declare -A pid=() log=() ended=()

# Each step runs in a session of its own, so that an interrupted check ends
# it with everything it started.
stop_steps() {
  for s in "${!pid[@]}"; do kill -- -"${pid[$s]}" 2>/dev/null; done
}
trap stop_steps EXIT
trap 'exit 130' INT TERM

started=$(date +%s)
# start STEP [NICENESS]: runs make STEP in the background.
start() {
  mkdir -p "${folder[$1]}"
  log[$1]=$(realpath "${folder[$1]}")/check-$1.log
  setsid --wait nice -n "${2:-0}" "$make" --no-print-directory "$1" >"${log[$1]}" 2>&1 </dev/null &
  pid[$1]=$!
}

# finish STEP: waits for it and says when it ended (its log's last write);
# true when it succeeded.
finish() {
  local rc=0
  wait "${pid[$1]}" || rc=$?
  unset "pid[$1]"
  ended[$1]=$(($(stat -c %Y "${log[$1]}") - started))
  return "$rc"
}

# show STEP: its log without the build's progress lines.
show() {
  echo "==== ${log[$1]}"
  grep -v -E '^\[ *[0-9]+(%|/[0-9]+)\] ' "${log[$1]}"
}

start build
start windows
start sanitize 10

failed=()
tests_log=$(realpath "$build")/check-tests.log
rm -f "$tests_log"
built=0
finish build && built=1
# The fuzz targets build in seconds; then each keeps a core busy.
start fuzz
if [ "$built" -eq 1 ]; then
  echo "check: native build done after ${ended[build]} s; the tests start, the other steps go on beside them"
  (cd "$build" && ctest --output-on-failure -j"$jobs") 2>&1 | tee "$tests_log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed+=(tests)
else
  show build
  echo "check: the native build failed after ${ended[build]} s (above): no tests" >&2
  failed+=(build)
fi

for s in windows fuzz sanitize; do
  if finish "$s"; then
    echo "check: ${title[$s]} done after ${ended[$s]} s"
    case "$s" in
      fuzz) grep -E '^fuzz: .*stat::' "${log[$s]}" ;;
      sanitize) grep -E '^sanitize: ' "${log[$s]}"
                grep -E 'tests passed' "${log[$s]}" | sed 's/^/sanitize: /' ;;
    esac
  else
    show "$s"
    echo "check: the ${title[$s]} failed after ${ended[$s]} s (above)" >&2
    failed+=("$s")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "check: failed after $(($(date +%s) - started)) s: ${failed[*]}" >&2
else
  echo "check: every step passed, after $(($(date +%s) - started)) s"
fi
# The tests' summary, once more, after everything else.
if [ -s "$tests_log" ]; then
  summary=$(grep -n -E '^[0-9]+% tests passed' "$tests_log" | tail -n 1 | cut -d: -f1)
  [ -n "$summary" ] && tail -n +"$summary" "$tests_log"
fi
[ ${#failed[@]} -eq 0 ]

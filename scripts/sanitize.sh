#!/usr/bin/env bash
# Runs the tests labelled unit, forms, fault and cli of a build made by clang
# with SAVEEDIT_SANITIZE (make sanitize). Every sanitizer report ends its
# program with exit code 66 and is written to a log file, so that a report in
# a program a test starts, or in a child that a test forks, fails the run as
# well. (With gcc, whose UndefinedBehaviorSanitizer is a runtime of its own,
# those reports would go to stderr only.) Leak detection is on wherever it
# works: it needs ptrace, which some containers refuse.
#   bash scripts/sanitize.sh BUILD_DIR [JOBS]
set -euo pipefail
build=$(cd "${1:?usage: sanitize.sh BUILD_DIR [JOBS]}" && pwd)
jobs=${2:-$(nproc)}
probe=$build/tests/sanitize/sanitizer_probe
logs=$build/sanitizer-logs
probe_logs=$build/sanitizer-probe-logs
rm -rf "$logs" "$probe_logs"
mkdir -p "$logs" "$probe_logs"
# Test children that drop root to 'nobody' write their reports here too.
chmod 1777 "$logs"

common=halt_on_error=1:exitcode=66
asan=$common:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1

# probe FAULT LEAKS: runs the probe with its logs apart from the tests'; prints
# the report it wrote.
probe() {
  rm -f "$probe_logs"/*
  local rc=0
  ASAN_OPTIONS=$asan:detect_leaks=$2:log_path=$probe_logs/report \
  UBSAN_OPTIONS=$common:log_path=$probe_logs/report \
    "$probe" "$1" >/dev/null 2>&1 || rc=$?
  cat "$probe_logs"/* 2>/dev/null || true
  return "$rc"
}
for fault in overflow:AddressSanitizer undefined:"runtime error"; do
  report=$(probe "${fault%%:*}" 0) && rc=0 || rc=$?
  if [ "$rc" -ne 66 ] || ! grep -q "${fault#*:}" <<<"$report"; then
    echo "sanitize: the probe's ${fault%%:*} was not reported as it must be (exit $rc):" >&2
    echo "$report" >&2
    exit 1
  fi
done
leaks=1
report=$(probe leak 1) && rc=0 || rc=$?
if [ "$rc" -ne 66 ] || ! grep -q "LeakSanitizer: detected memory leaks" <<<"$report"; then
  leaks=0
  echo "sanitize: leak detection does not work here, the tests run without it:"
  grep -m 3 . <<<"$report" || echo "(no report, exit $rc)"
fi

# One runtime serves both sanitizers; it takes the log path from either.
export ASAN_OPTIONS=$asan:detect_leaks=$leaks:log_path=$logs/report
export UBSAN_OPTIONS=$common:print_stacktrace=1:log_path=$logs/report
echo "sanitize: address, undefined$([ $leaks -eq 1 ] && echo ", leaks")"
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" -L '^(unit|forms|fault|cli)$' -LE '^(window|wine|install)$' || status=$?
if compgen -G "$logs/*" >/dev/null; then
  for log in "$logs"/*; do
    echo "==== $log"
    cat "$log"
  done
  echo "sanitize: the sanitizers reported faults (above)" >&2
  exit 1
fi
exit "$status"

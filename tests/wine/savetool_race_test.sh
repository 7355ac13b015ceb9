#!/usr/bin/env bash
# The Windows savetool under Wine beside the native one, on one save:
#   - each waits for the other's lock: Wine takes LockFileEx onto the host's
#     lock of the file, so a native holder of the save's lock keeps
#     savetool.exe from writing until it lets go, and holdlock.exe (the
#     Windows build's lock) keeps the native savetool from writing;
#   - the native savetool writing again and again while savetool.exe writes
#     ROUNDS times: every value either reports as written is in the file
#     afterwards.
# SAVEEDIT_RACE_ROUNDS=N runs the race N rounds.
#
#   savetool_race_test.sh SOURCE_DIR WIN32_BUILD_DIR WORK_DIR NATIVE_SAVETOOL [CONFIG]
set -euo pipefail

src=$(realpath "$1")
win32=$(realpath -m "$2")
work=$(realpath -m "$3")
native=$(realpath "$4")
config=${5:-RelWithDebInfo}
rounds=${SAVEEDIT_RACE_ROUNDS:-30}

fail() {
  echo "savetool_race_test: $*" >&2
  exit 1
}
for tool in wine wineserver python3 od; do
  command -v "$tool" >/dev/null || { echo "savetool_race_test: $tool is missing (scripts/setup-deps.sh wine)" >&2; exit 2; }
done

SAVEEDIT_WINE_JOBS=${SAVEEDIT_WINE_JOBS:-8} bash "$src/scripts/windows.sh" build "$win32" "$config" \
  >"$work.build.log" 2>&1 || { tail -n 40 "$work.build.log"; fail "the Windows build failed"; }
rm -rf "$work/game" "$work/state" "$work/stop"
mkdir -p "$work/game" "$work/state"
prefix=$work/wineprefix
wine_run() { bash "$src/scripts/wine-run.sh" "$prefix" "$@"; }
bash "$src/scripts/wine-run.sh" --start "$prefix"
native_pid=""
cleanup() {
  [ -n "$native_pid" ] && kill "$native_pid" 2>/dev/null
  bash "$src/scripts/wine-run.sh" --stop "$prefix"
}
trap cleanup EXIT

export XDG_STATE_HOME=$work/state
save=$work/game/savedata.dat
winsave="Z:${save//\//\\}"
head -c 9840 /dev/zero >"$save"
# Att of character 1 in save slot N.
att_of_slot() { od -An -tu1 -j$((168 + 1356 * ($1 - 1) + 4)) -N1 "$save" | tr -d ' '; }

# holds_then_lets_go WHAT HOLDER...: HOLDER takes the lock and says "held"
# on its output, then holds it until its input ends. Meanwhile the other
# system's savetool (WHAT) sets Att of slot 1 to 7 and must not have written
# it 2 seconds later; once the holder lets go it writes.
holds_then_lets_go() {
  local what=$1
  shift
  local writer
  coproc HOLDER { "$@"; }
  local said=""
  read -r -t 60 said <&"${HOLDER[0]}" || true
  said=${said%$'\r'}  # a Windows program's line
  [ "$said" = held ] || fail "$what: the holder said '$said', not held"
  local before
  before=$(att_of_slot 1)
  if [ "$what" = native ]; then
    "$native" set "$save" --slot 1 --char 1 --att 7 >/dev/null &
  else
    wine_run "$win32/cli/savetool.exe" set "$winsave" --slot 1 --char 1 --att 7 >/dev/null &
  fi
  writer=$!
  sleep 2
  [ "$(att_of_slot 1)" = "$before" ] || fail "$what savetool wrote while the other system held the lock"
  exec {HOLDER[1]}>&-
  wait "$HOLDER_PID" || fail "$what: the holder failed"
  wait "$writer" || fail "$what savetool failed once the lock was free"
  [ "$(att_of_slot 1)" = 7 ] || fail "$what savetool did not write once the lock was free"
  echo "--- $what savetool waited for the other system's lock and wrote once it was free"
}

# A native holder, as the native writers lock: an open file description
# lock of the byte at 4 GiB.
holds_then_lets_go windows python3 -c '
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhxxxxqqi", fcntl.F_WRLCK, 0, 1 << 32, 1, 0))
print("held", flush=True)
sys.stdin.read()' "$save"
head -c 9840 /dev/zero >"$save"
holds_then_lets_go native wine_run "$win32/tests/support/holdlock.exe" "$winsave"

# The race: the native savetool sets slot 2 again and again, noting each
# value it reports as written, while savetool.exe sets slot 1 ROUNDS times.
(
  i=0
  while [ ! -e "$work/stop" ]; do
    i=$((i % 90 + 1))
    if "$native" set "$save" --slot 2 --char 1 --att "$i" >/dev/null 2>&1; then
      echo "$i" >"$work/native-last"
      echo x >>"$work/native-count"
    fi
  done
) &
native_pid=$!
rm -f "$work/native-count"
lost=0 failed=0
for round in $(seq 1 "$rounds"); do
  value=$((round % 90 + 1))
  if wine_run "$win32/cli/savetool.exe" set "$winsave" --slot 1 --char 1 --att "$value" >/dev/null 2>"$work/err.txt"; then
    [ "$(att_of_slot 1)" = "$value" ] || { lost=$((lost + 1)); echo "round $round: savetool.exe's $value is lost"; }
  else
    failed=$((failed + 1))
    cat "$work/err.txt"
  fi
done
touch "$work/stop"
wait "$native_pid" || true
native_pid=""
natives=$(wc -l <"$work/native-count" 2>/dev/null || echo 0)
[ "$(att_of_slot 2)" = "$(cat "$work/native-last")" ] || { lost=$((lost + 1)); echo "the native savetool's last value is lost"; }
echo "--- $rounds writes of savetool.exe beside $natives of the native savetool: $lost lost, $failed failed"
[ "$natives" -gt 0 ] || fail "the native savetool never wrote during the race"
[ "$lost" -eq 0 ] && [ "$failed" -eq 0 ] || fail "$lost changes reported as written were lost, $failed writes failed"

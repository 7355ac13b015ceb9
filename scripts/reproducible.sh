#!/usr/bin/env bash
# The proof that a release can be rebuilt bit for bit (make reproducible):
# the last commit is cloned twice, into folders of different names and
# depths, and each clone is built on its own, one after the other (so at
# different times), with a differently named build folder, another umask,
# time zone, locale and number of jobs: the Debian packages (make deb), the
# Windows zips and installer (make windows-dist) and the source tarball
# (make dist). Every file must have the same SHA-256 in both; the sums are
# printed side by side, and the script fails on the first that differs.
# It takes a few minutes: the programs are built four times (the tests not
# at all), which is why make check leaves it out.
#
#   reproducible.sh [WORK_DIR]      (WORK_DIR is build-reproducible unless given)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-$src/build-reproducible}")
commit=$(git -C "$src" rev-parse HEAD)
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible: warning: uncommitted changes are not in the clones; they build $commit" >&2
fi

rm -rf "$work"
mkdir -p "$work"
# build_clone FOLDER BUILD_NAME UMASK TZ LANG JOBS: clones the commit into
# FOLDER and makes every release file into FOLDER.out/.
build_clone() {
  local clone=$1 name=$2 mask=$3 zone=$4 lang=$5 jobs=$6
  local out=$clone.out log=$clone.log
  mkdir -p "$out"
  echo "reproducible: building $commit in $clone (build folders $name*, umask $mask, TZ=$zone, LANG=$lang, -j$jobs)"
  (
    umask "$mask"
    export TZ=$zone LANG=$lang LC_ALL=$lang
    git clone -q --no-hardlinks "$src" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    cd "$clone"
    bash scripts/configure.sh "$name" -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVEEDIT_TESTS=OFF -DSAVEEDIT_BENCH=OFF
    cmake --build "$name" -j"$jobs"
    bash scripts/debian.sh "$name" "$out"
    bash scripts/configure.sh "$name-win32" -S . --toolchain cmake/toolchain-mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVEEDIT_TESTS=OFF -DSAVEEDIT_BENCH=OFF
    cmake --build "$name-win32" -j"$jobs" --target windows_dist
    cp "$name-win32"/saveedit-*-win32.zip "$name-win32"/saveedit-*-win32-debug.zip \
      "$name-win32"/saveedit-*-win32-setup.exe "$out/"
    bash scripts/dist.sh "$out"
  ) >"$log" 2>&1 || { tail -n 40 "$log"; echo "reproducible: the build in $clone failed (its log: $log)" >&2; exit 1; }
}

started=$(date +%s)
build_clone "$work/a/saveedit" build 022 UTC C.UTF-8 "$(nproc)"
build_clone "$work/second-clone/in/a/deeper/folder/other-name" obj-x86_64 002 Asia/Tokyo ja_JP.UTF-8 3

first=$work/a/saveedit.out
second=$work/second-clone/in/a/deeper/folder/other-name.out
status=0
printf '%-40s %-64s %s\n' file "sha256 of the first build" "second build"
for f in $(cd "$first" && ls); do
  a=$(sha256sum "$first/$f" | cut -d' ' -f1)
  b=$( [ -f "$second/$f" ] && sha256sum "$second/$f" | cut -d' ' -f1 || echo missing)
  if [ "$a" = "$b" ]; then
    printf '%-40s %s same\n' "$f" "$a"
  else
    printf '%-40s %s %s DIFFERENT\n' "$f" "$a" "$b"
    status=1
  fi
done
if [ "$(cd "$first" && ls)" != "$(cd "$second" && ls)" ]; then
  echo "reproducible: the two builds made different files" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "reproducible: $(cd "$first" && ls | wc -l) files, the same bytes from both clones of $commit, after $(($(date +%s) - started)) s"
else
  echo "reproducible: the builds differ (above); diffoscope shows where, if it is installed" >&2
fi
exit "$status"

#!/usr/bin/env bash
# The source release (make dist): OUT_DIR/saveedit-VERSION.tar.gz, the
# version from the newest entry of NEWS, holding the files of the last
# commit alone (nothing untracked, no build folder) under saveedit-VERSION/,
# and .source-date-epoch, the time of that commit, which a build of the
# unpacked tarball takes as its release time where there is no git
# (cmake/Reproducible.cmake). The same commit gives the same bytes: git
# archive gives every member the commit's time, and gzip writes no name or
# time of its own.
#
#   dist.sh OUT_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: dist.sh OUT_DIR}")
command -v git >/dev/null || { echo "dist.sh: git is missing" >&2; exit 2; }
git -C "$src" rev-parse --verify -q HEAD >/dev/null || { echo "dist.sh: $src has no commit" >&2; exit 2; }

version=$(sed -n '1s/^saveedit \([0-9][0-9.]*\) (.*)$/\1/p' "$src/NEWS")
[ -n "$version" ] || { echo "dist.sh: the first line of NEWS is no release heading" >&2; exit 2; }
name=saveedit-$version
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
  echo "dist.sh: warning: the working tree has changes that are not committed; the tarball holds the last commit" >&2
fi

mkdir -p "$out"
stamp=$(mktemp -d)
trap 'rm -rf "$stamp"' EXIT
git -C "$src" log -1 --format=%ct >"$stamp/.source-date-epoch"
git -C "$src" archive --format=tar --prefix="$name/" --add-file="$stamp/.source-date-epoch" HEAD |
  gzip -9 -n >"$out/$name.tar.gz.tmp"
mv "$out/$name.tar.gz.tmp" "$out/$name.tar.gz"
echo "dist.sh: $out/$name.tar.gz"

#!/usr/bin/env bash
# The tree that `cmake --install BUILD --strip` lays out: exactly the expected
# files, the desktop entry and the AppStream metadata accepted by their
# validators without a single remark, icons of the size their folder names,
# manual pages that render without warnings, programs without debug data.
#
#   install_test.sh BUILD_DIR WORK_DIR APP_ID VERSION
set -euo pipefail

# shellcheck source=tests/install/common.sh
source "$(dirname "$0")/common.sh"
install_args install_test "$@"

for tool in cmake desktop-file-validate appstreamcli man readelf od; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
diff -u <(installed_files "$id") "$work/files" || fail "the install tree differs from the expected files (- expected, + installed)"

desktop=$prefix/share/applications/$id.desktop
echo "$ desktop-file-validate $desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || { echo "$out"; fail "desktop-file-validate refused the entry"; }
[ -z "$out" ] || { echo "$out"; fail "desktop-file-validate has remarks on the entry"; }

# validate-tree checks the metadata file and, besides, that the desktop entry
# it launches is in the tree (not the icon, which is checked below).
echo "$ appstreamcli validate-tree --no-net --pedantic --strict $work"
appstreamcli validate-tree --no-net --pedantic --strict "$work" || fail "appstreamcli refused the install tree"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
newest=$(grep -m 1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the newest release in $metainfo is '$newest', the project's version is $version"

program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$program" ] || fail "the desktop entry starts '$program', which is not in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon '$icon' is not installed"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for png in "$prefix"/share/icons/hicolor/*x*/apps/saveedit.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  size="$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))x$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))"
  [ "$size" = "$folder" ] || fail "the icon in $folder is $size pixels"
done

for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; fail "$(basename "$page") renders with warnings"; }
done
# savetool's page is made from its --help: each command the help names is in
# it, and so is each of its Japanese words (the character names), unmangled.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/savetool.1.gz")
help=$(LC_ALL=C.UTF-8 "$prefix/bin/savetool" --help)
verbs=$(sed -n 's/^ *savetool \([a-z][a-z-]*\).*/\1/p' <<<"$help" | sort -u)
[ -n "$verbs" ] || fail "savetool --help names no command"
for verb in $verbs; do
  grep -q "savetool $verb" <<<"$manual" || fail "savetool's manual page does not name the command $verb"
done
for word in $(grep -oP '[^\x00-\x7f]+' <<<"$help"); do
  grep -qF "$word" <<<"$manual" || fail "savetool's manual page lacks '$word' of its --help"
done

for program in saveedit savetool; do
  if readelf -S --wide "$prefix/bin/$program" | grep -q '\.debug_info'; then
    fail "bin/$program still has debug information after --strip"
  fi
done
echo "$test_name: $(wc -l <"$work/files") files in place, both validators content"

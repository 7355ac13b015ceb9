#!/usr/bin/env bash
# The tree that `cmake --install BUILD --strip` lays out: exactly the expected
# files, the desktop entry and the AppStream metadata accepted by their
# validators without a single remark, the save file's MIME type as a MIME
# reader sees it, icons of the size their folder names, manual pages in
# English and Japanese that format without a warning and name every command
# and option of savetool, bash's completion found and completing, the
# licence and the release notes, programs without debug data.
#
#   install_test.sh BUILD_DIR WORK_DIR APP_ID VERSION
set -euo pipefail

# shellcheck source=tests/install/common.sh
source "$(dirname "$0")/common.sh"
install_args install_test "$@"

src=$(realpath "$(dirname "$0")/../..")
for tool in cmake desktop-file-validate appstreamcli man groff readelf od update-mime-database gio \
  dpkg-parsechangelog bash; do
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
# it launches is in the tree (not the icon, which is checked below). The
# metadata names a web page and a screenshot only when a homepage is
# configured, so that a validator that can reach them finds them, and
# validation goes the same with and without the network.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
homepage=$(sed -n 's/^SAVEEDIT_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -z "$homepage" ]; then
  if grep -E '<url|<screenshot|example\.org/' "$metainfo"; then fail "the metadata names a web page, but none is configured"; fi
else
  grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "the metadata does not name the homepage $homepage"
  grep -qF "<image>${homepage}screenshot.png</image>" "$metainfo" || fail "the metadata does not show ${homepage}screenshot.png"
fi
echo "$ appstreamcli validate-tree --no-net --pedantic --strict $work"
appstreamcli validate-tree --no-net --pedantic --strict "$work" || fail "appstreamcli refused the install tree"
if [ -z "$homepage" ]; then
  echo "$ appstreamcli validate --pedantic --strict $metainfo"
  appstreamcli validate --pedantic --strict "$metainfo" || fail "appstreamcli refused the metadata with the network allowed"
fi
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

# The save file's MIME type, in the database built from the tree alone: a
# file named savedata.dat, in any case, is of that type, and the desktop
# entry opens it.
mime=$prefix/share/mime
export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/no-data-home
out=$(update-mime-database "$mime" 2>&1) || { echo "$out"; fail "update-mime-database refused the MIME entry"; }
[ -z "$out" ] || { echo "$out"; fail "update-mime-database has remarks on the MIME entry"; }
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime/packages/$id.xml")
grep -qx "MimeType=$type;" "$desktop" || fail "the desktop entry does not name the type $type"
mkdir -p "$work/saves"
for name in savedata.dat SAVEDATA.DAT SaveData.Dat other.dat; do
  head -c 10000 /dev/zero >"$work/saves/$name"
  seen=$(gio info -a standard::content-type "$work/saves/$name" | sed -n 's/.*standard::content-type: //p')
  want=$type
  [ "$name" = other.dat ] && want=application/octet-stream
  [ "$seen" = "$want" ] || fail "$name is of the type '$seen', not $want"
done
unset XDG_DATA_DIRS XDG_DATA_HOME

# Every manual page formats without a single warning; the Japanese ones
# break their lines between characters by themselves.
for page in "$prefix"/share/man/man1/*.1.gz "$prefix"/share/man/ja/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -ww -k -man -Tutf8 -z 2>&1)
  warnings+=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; fail "${page#"$prefix/"} formats with warnings"; }
done
for page in "$prefix"/share/man/man1/*.1.gz; do
  [ -f "$prefix/share/man/ja/man1/$(basename "$page")" ] || fail "$(basename "$page") has no Japanese page"
done
# savetool's pages are written by hand: each names every command and every
# option that savetool --help names.
help=$(LC_ALL=C.UTF-8 "$prefix/bin/savetool" --help)
verbs=$(sed -n 's/^ *savetool \([a-z][a-z-]*\).*/\1/p' <<<"$help" | sort -u)
options=$(grep -oE -- '(^|[][ (|,])--?[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
[ -n "$verbs" ] && [ -n "$options" ] || fail "savetool --help names no command or no option"
for page in man1/savetool.1.gz ja/man1/savetool.1.gz; do
  manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/$page")
  for verb in $verbs; do
    grep -q "savetool $verb" <<<"$manual" || fail "$page does not name the command $verb"
  done
  for option in $options; do
    grep -qe "$option\b" <<<"$manual" || fail "$page does not name the option $option"
  done
done

# Every kind of failure the JSON Schema knows is named by the help in both
# languages and by both manual pages, and the help names where the schema
# is installed.
schema_kinds=$(python3 -c 'import json, sys
print(" ".join(json.load(open(sys.argv[1]))["$defs"]["error"]["properties"]["kind"]["enum"]))' \
  "$prefix/share/savetool/savetool.schema.json") || fail "the installed schema has no list of kinds"
for locale in C.UTF-8 ja_JP.UTF-8; do
  text=$(LC_ALL=$locale "$prefix/bin/savetool" --help)
  for kind in $schema_kinds; do
    grep -qw -- "$kind" <<<"$text" || fail "savetool --help in $locale does not name the kind $kind"
  done
  where=$(tr -d '\n' <<<"$text" | grep -oE '[a-z/]*savetool/' | head -n 1)
  [ -f "$prefix/${where}savetool.schema.json" ] ||
    fail "savetool --help in $locale names the schema's folder '$where', where the install has none"
done
for page in man1/savetool.1.gz ja/man1/savetool.1.gz; do
  manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/$page")
  for kind in $schema_kinds; do
    grep -qw -- "$kind" <<<"$manual" || fail "$page does not name the kind $kind"
  done
  grep -q "share/savetool/savetool.schema.json" <<<"$manual" || fail "$page does not name the schema"
done

# bash-completion's loader finds savetool's completion under the prefix, as
# it finds every command's, and it completes commands, options, slots and
# characters.
completion=/usr/share/bash-completion/bash_completion
[ -f "$completion" ] || fail "bash-completion is missing (scripts/setup-deps.sh installs it)"
completes() {
  XDG_DATA_DIRS=$prefix/share LC_ALL=C.UTF-8 bash -c '
    source "$1" && shift
    __load_completion savetool || exit 1
    COMP_WORDS=(savetool "$@"); COMP_CWORD=$#; COMP_LINE="savetool $*"; COMP_POINT=${#COMP_LINE}
    "$(complete -p savetool | sed -n "s/.*-F \([^ ]*\) savetool$/\1/p")" savetool "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    printf "%s\n" "${COMPREPLY[@]}"' completes "$completion" "$@" | LC_ALL=C sort | tr '\n' ' '
}
check_completion() {
  local want=$1; shift
  local got
  got=$(completes "$@")
  [ "$got" = "$want" ] || fail "savetool $* completes to '$got', not '$want'"
}
check_completion "--help --version backups diff help restore set show " ""
check_completion "--all-slots --att --char --def --dex --dry-run --help --json --level --mov --vitality " \
  set savedata.dat --slot 1 --
check_completion "1 2 3 4 5 6 7 8 " show savedata.dat --slot ""
check_completion "タリム " set savedata.dat --char タ

# The licence, in Debian's machine-readable form, is LICENSE word for word;
# the release notes are a Debian changelog whose newest entry is this
# version.
diff -u "$prefix/share/doc/saveedit/copyright" "$prefix/share/doc/savetool/copyright" ||
  fail "the two packages' copyright files differ"
copyright=$prefix/share/doc/saveedit/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
diff -u <(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE") \
  <(sed -n '/^License: Expat$/,/^[^ ]/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//') ||
  fail "the licence in the copyright file differs from LICENSE"
zcat "$prefix/share/doc/saveedit/changelog.gz" >"$work/changelog"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$newest" = "$version" ] || fail "the changelog's newest entry is '$newest', the project's version is $version"

for program in saveedit savetool; do
  if readelf -S --wide "$prefix/bin/$program" | grep -q '\.debug_info'; then
    fail "bin/$program still has debug information after --strip"
  fi
done
echo "$test_name: $(wc -l <"$work/files") files in place, the validators and the MIME reader content"

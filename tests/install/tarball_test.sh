#!/usr/bin/env bash
# The source release as a distribution takes it (make dist, scripts/dist.sh):
#   - saveedit-VERSION.tar.gz holds exactly the committed files under
#     saveedit-VERSION/, and .source-date-epoch with the commit's time;
#   - unpacked into an empty folder, where there is no git, it configures
#     with a packager's install folders (-DCMAKE_INSTALL_BINDIR=games,
#     -DCMAKE_INSTALL_DATADIR=share/games) and a homepage, builds, and
#     passes its unit tests (CTest label unit), the editor's help lookup
#     among them, which looks where that layout puts the help;
#   - its release time is the commit's, so its programs are those of a
#     build from the clone;
#   - installed, every file is where those folders say (GNUInstallDirs), and
#     the AppStream metadata names the homepage and its screenshot.
#
#   tarball_test.sh WORK_DIR [JOBS]
set -euo pipefail
src=$(realpath "$(dirname "$0")/../..")
work=$(realpath -m "${1:?usage: tarball_test.sh WORK_DIR [JOBS]}")
jobs=${2:-$(nproc)}
test_name=tarball_test
fail() {
  echo "$test_name: $*" >&2
  exit 1
}
for tool in git cmake ctest tar appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

rm -rf "$work"
mkdir -p "$work/empty"
bash "$src/scripts/dist.sh" "$work" >"$work/dist.log" 2>&1 || { cat "$work/dist.log"; fail "dist.sh failed"; }
version=$(sed -n '1s/^saveedit \([0-9][0-9.]*\) (.*)$/\1/p' "$src/NEWS")
tarball=$work/saveedit-$version.tar.gz
[ -f "$tarball" ] || fail "no $(basename "$tarball")"

echo "--- what the tarball holds"
diff -u <({ git -C "$src" ls-tree -r --name-only HEAD; echo .source-date-epoch; } | LC_ALL=C sort) \
  <(tar -tzf "$tarball" | grep -v '/$' | sed "s|^saveedit-$version/||" | LC_ALL=C sort) ||
  fail "the tarball's files are not the committed ones (- committed, + in the tarball)"
[ "$(tar -xzOf "$tarball" "saveedit-$version/.source-date-epoch")" = "$(git -C "$src" log -1 --format=%ct)" ] ||
  fail ".source-date-epoch is not the time of the last commit"

echo "--- unpacked into an empty folder: configure, build, unit tests"
tar -xzf "$tarball" -C "$work/empty"
tree=$work/empty/saveedit-$version
build=$work/build
# No git above the unpacked tree may answer for it.
export GIT_CEILING_DIRECTORIES=$work/empty
(cd "$tree" && cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVEEDIT_WERROR=ON \
  -DSAVEEDIT_WINE_TESTS=OFF -DSAVEEDIT_BENCH=OFF \
  -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
  -DSAVEEDIT_HOMEPAGE=https://saveedit.example.net/) >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the unpacked tarball does not configure"; }
grep -q "Release time $(git -C "$src" log -1 --format=%ct), from .source-date-epoch" "$work/configure.log" ||
  { grep "Release time" "$work/configure.log"; fail "the build of the tarball does not take its release time from .source-date-epoch"; }
cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the unpacked tarball does not build"; }
ctest --test-dir "$build" -L '^unit$' -j"$jobs" --output-on-failure >"$work/ctest.log" 2>&1 ||
  { cat "$work/ctest.log"; fail "the unit tests of the unpacked tarball fail"; }
# The editor's help lookup is a forms test; it runs in this layout too.
ctest --test-dir "$build" -R '^EditorHelpFile\.|unit1_test' --output-on-failure >>"$work/ctest.log" 2>&1 ||
  { cat "$work/ctest.log"; fail "the editor does not find its help in this layout"; }
grep -E '^[0-9]+% tests passed' "$work/ctest.log"

echo "--- installed with the packager's folders"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
for f in games/saveedit games/savetool share/games/saveedit/saveedit.HLP share/games/savetool/savetool.schema.json \
  share/games/applications/org.example.saveedit.desktop share/games/metainfo/org.example.saveedit.metainfo.xml \
  share/man/man1/savetool.1.gz share/doc/savetool/copyright share/doc/saveedit/copyright; do
  [ -f "$prefix/$f" ] || fail "$f is not installed; the install holds: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
done
if [ -e "$prefix/bin" ]; then fail "something is installed in bin/ although the programs' folder is games/"; fi
# Read whole: grep -q would stop reading, and savetool end on the broken pipe.
LC_ALL=C.UTF-8 "$prefix/games/savetool" --help >"$work/help.txt"
grep -q 'share/games/savetool/' "$work/help.txt" ||
  fail "savetool --help does not name the schema's folder share/games/savetool/"
metainfo=$prefix/share/games/metainfo/org.example.saveedit.metainfo.xml
grep -qF '<url type="homepage">https://saveedit.example.net/</url>' "$metainfo" &&
  grep -qF '<image>https://saveedit.example.net/screenshot.png</image>' "$metainfo" ||
  fail "the metadata does not name the configured homepage and its screenshot"
appstreamcli validate --no-net --pedantic --strict "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli refused the metadata with a homepage"; }
echo "$test_name: $(basename "$tarball") $(sha256sum "$tarball" | cut -d' ' -f1) builds, passes its unit tests and installs"

#!/usr/bin/env bash
# The Debian package as `make deb` builds it (CPack in the build folder, here
# into a folder of its own): exactly the expected files under /usr, owned by
# root, the programs executable, a control file with the project's name and
# version, the maintainer and homepage it was configured with, and the
# dependencies found by dpkg-shlibdeps plus the fonts; and Debian's checker,
# lintian, finds nothing to say about it.
#
#   deb_test.sh BUILD_DIR WORK_DIR APP_ID VERSION
set -euo pipefail

# shellcheck source=tests/install/common.sh
source "$(dirname "$0")/common.sh"
install_args deb_test "$@"

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/saveedit_${version}_$arch.deb
[ -f "$deb" ] || { cat "$work/cpack.log"; fail "no saveedit_${version}_$arch.deb"; }

echo "$ dpkg-deb -c $(basename "$deb")"
dpkg-deb -c "$deb" | tee "$work/contents"
awk '$1 ~ /^-/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/contents" | LC_ALL=C sort >"$work/files"
diff -u <(installed_files "$id") "$work/files" || fail "the package's files differ from the expected ones (- expected, + packaged)"
awk '$1 !~ /^-/ && $1 !~ /^d/ { bad = 1; print "not a file or folder: " $0 } END { exit bad }' "$work/contents" ||
  fail "the package holds links or special files"
awk '$2 != "root/root" { bad = 1; print "not owned by root: " $0 } END { exit bad }' "$work/contents" ||
  fail "the package holds files not owned by root"
for program in saveedit savetool; do
  grep -Eq "^-rwxr-xr-x .* \./usr/bin/$program\$" "$work/contents" || fail "usr/bin/$program is not an executable of mode 755"
done

echo "$ dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb" | tee "$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = saveedit ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Section)" ] && [ -n "$(field Priority)" ] || fail "Section or Priority is missing"
configured() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ "$(field Maintainer)" = "$(configured SAVEEDIT_MAINTAINER)" ] ||
  fail "Maintainer is '$(field Maintainer)', configured was '$(configured SAVEEDIT_MAINTAINER)'"
[ "$(field Homepage)" = "$(configured SAVEEDIT_HOMEPAGE)" ] ||
  fail "Homepage is '$(field Homepage)', configured was '$(configured SAVEEDIT_HOMEPAGE)'"
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for need in libc6 libstdc++6 libfltk1.3 libx11-6 fonts-ipafont-gothic; do
  grep -qxF "$need" <<<"$names" || fail "Depends lacks $need: $depends"
done
if grep -q -- '-dev$' <<<"$names"; then fail "Depends names a development package: $depends"; fi
# Errors, warnings and information tags fail the test (the hardening tags
# are information); pedantic ones are shown and pass.
echo "$ lintian --pedantic -I $(basename "$deb")"
rc=0
lintian --pedantic -I "$deb" >"$work/lintian" 2>"$work/lintian.err" || rc=$?
cat "$work/lintian"
grep -v '^running with root privileges' "$work/lintian.err" >&2 || true
if grep -E '^[EWI]: ' "$work/lintian" >/dev/null; then fail "lintian has remarks on the package"; fi
[ "$rc" = 0 ] || fail "lintian ended with $rc"
grep -q '^' "$work/lintian" && echo "$test_name: pedantic remarks only, which pass"

echo "$test_name: $(basename "$deb") holds $(wc -l <"$work/files") files; Depends: $depends"

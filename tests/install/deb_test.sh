#!/usr/bin/env bash
# The Debian packages as `make deb` builds them (scripts/debian.sh, here into
# a folder of their own):
#   - savetool and saveedit hold exactly their expected files under /usr,
#     owned by root, the programs executable, stripped, and linked to their
#     debug files; each -dbgsym package holds the debug file of its
#     program's build ID and the link of its documents folder;
#   - the control fields: the project's name and version, the configured
#     maintainer and homepage (none when none is configured), and the
#     dependencies dpkg-shlibdeps finds: savetool's only the C and C++
#     libraries, the editor's FLTK and X11, the fonts and savetool itself;
#   - what makes two builds give the same bytes: every member of each
#     package, and of its control and data archives, has the release time,
#     and neither the source folder nor the build folder is named in any
#     file, the debug files unpacked;
#   - Debian's checker, lintian --pedantic, says nothing at all about them.
#
#   deb_test.sh BUILD_DIR WORK_DIR APP_ID VERSION
set -euo pipefail

# shellcheck source=tests/install/common.sh
source "$(dirname "$0")/common.sh"
install_args deb_test "$@"
src=$(realpath "$(dirname "$0")/../..")

for tool in dpkg-deb dpkg-shlibdeps lintian readelf objcopy python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

bash "$src/scripts/debian.sh" "$build" "$work" >"$work/debian.log" 2>&1 || { cat "$work/debian.log"; fail "debian.sh failed"; }
arch=$(dpkg --print-architecture)
epoch=$(sed -n 's/^source_date_epoch=//p' "$build/debian/package.env")
configured() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

deb_of() { echo "$work/${1}_${version}_$arch.deb"; }
for package in savetool saveedit savetool-dbgsym saveedit-dbgsym; do
  [ -f "$(deb_of "$package")" ] || { cat "$work/debian.log"; fail "no $(basename "$(deb_of "$package")")"; }
done

# The members of each package, all owned by root, in $work/PACKAGE.contents;
# files PACKAGE: the names of its regular files under usr/.
for package in savetool saveedit savetool-dbgsym saveedit-dbgsym; do
  dpkg-deb -c "$(deb_of "$package")" >"$work/$package.contents"
  awk '$2 != "root/root" { bad = 1; print "not owned by root: " $0 } END { exit bad }' "$work/$package.contents" ||
    fail "$package holds files not owned by root"
done
contents() { awk '$1 ~ /^-/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/$1.contents" | LC_ALL=C sort; }
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
names() { sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$1" | LC_ALL=C sort; }

for package in savetool saveedit; do
  echo "$ dpkg-deb -I $(basename "$(deb_of "$package")")"
  dpkg-deb -I "$(deb_of "$package")" | sed -n '/^ Package:/,$p'
  diff -u <(package_files "$package" "$id") <(contents "$package") ||
    fail "the files of $package differ from the expected ones (- expected, + packaged)"
  awk '$1 !~ /^[-d]/ { bad = 1; print "not a file or folder: " $0 } END { exit bad }' "$work/$package.contents" ||
    fail "$package holds links or special files"
  grep -Eq "^-rwxr-xr-x .* \./usr/bin/$package\$" "$work/$package.contents" ||
    fail "usr/bin/$package is not an executable of mode 755"
  [ "$(field "$package" Package)" = "$package" ] || fail "Package is '$(field "$package" Package)'"
  [ "$(field "$package" Version)" = "$version" ] || fail "Version of $package is '$(field "$package" Version)', the project's is $version"
  [ "$(field "$package" Architecture)" = "$arch" ] || fail "Architecture of $package is '$(field "$package" Architecture)'"
  [ -n "$(field "$package" Section)" ] && [ -n "$(field "$package" Priority)" ] || fail "$package lacks Section or Priority"
  [ "$(field "$package" Maintainer)" = "$(configured SAVEEDIT_MAINTAINER)" ] ||
    fail "Maintainer of $package is '$(field "$package" Maintainer)', configured was '$(configured SAVEEDIT_MAINTAINER)'"
  [ "$(field "$package" Homepage)" = "$(configured SAVEEDIT_HOMEPAGE)" ] ||
    fail "Homepage of $package is '$(field "$package" Homepage)', configured was '$(configured SAVEEDIT_HOMEPAGE)'"
done

# savetool needs the C and C++ libraries and nothing else; the editor its
# toolkit, X11, its fonts and savetool of the same version.
depends=$(field savetool Depends)
[ "$(names "$depends" | tr '\n' ' ')" = "libc6 libgcc-s1 libstdc++6 " ] ||
  fail "savetool depends on more than the C and C++ libraries: $depends"
depends=$(field saveedit Depends)
for need in libc6 libstdc++6 libfltk1.3 libx11-6 fonts-ipafont-gothic savetool; do
  names "$depends" | grep -qxF "$need" || fail "saveedit's Depends lacks $need: $depends"
done
grep -qF "savetool (= $version)" <<<"$depends" || fail "saveedit does not depend on savetool $version: $depends"
if names "$depends" | grep -q -- '-dev$'; then fail "saveedit depends on a development package: $depends"; fi

# Each program is stripped and names its debug file, which its -dbgsym
# package holds under its build ID, and nothing else.
mkdir -p "$work/unpacked"
for package in savetool saveedit; do
  dpkg-deb -x "$(deb_of "$package")" "$work/unpacked"
  dpkg-deb -x "$(deb_of "$package-dbgsym")" "$work/unpacked"
  program=$work/unpacked/usr/bin/$package
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
  debug=usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ "$(contents "$package-dbgsym" | tr '\n' ' ')" = "${debug#usr/} " ] ||
    fail "$package-dbgsym does not hold exactly $debug: $(contents "$package-dbgsym" | tr '\n' ' ')"
  grep -Eq "^lrwxrwxrwx .* \./usr/share/doc/$package-dbgsym -> $package\$" "$work/$package-dbgsym.contents" ||
    fail "$package-dbgsym has no link of its documents to $package's"
  [ "$(field "$package-dbgsym" Depends)" = "$package (= $version)" ] || fail "$package-dbgsym does not depend on $package $version"
  [ "$(field "$package-dbgsym" Build-Ids)" = "$id" ] || fail "$package-dbgsym names the build IDs '$(field "$package-dbgsym" Build-Ids)', not $id"
  if readelf -S --wide "$program" | grep -Eq '\.(debug_info|symtab|comment) '; then
    fail "usr/bin/$package keeps debug information, its symbol table or the compilers' notes"
  fi
  readelf -S --wide "$work/unpacked/$debug" 2>/dev/null | grep -q '\.debug_info ' || fail "$debug has no debug information"
  link=$(readelf -p .gnu_debuglink "$program" | sed -n 's/^ *\[ *0\] *//p')
  [ "$link" = "$(basename "$debug")" ] || fail "usr/bin/$package links to the debug file '$link', not $(basename "$debug")"
  objcopy --decompress-debug-sections "$work/unpacked/$debug"
done

# The release time on every member; no build path in any file.
python3 - "$epoch" "$work"/*.deb <<'EOF' || fail "members of the packages do not all have the release time $epoch"
import io, sys, tarfile
epoch, debs = int(sys.argv[1]), sys.argv[2:]
bad = 0
for deb in debs:
    data = open(deb, "rb").read()
    assert data.startswith(b"!<arch>\n")
    at = 8
    while at < len(data):
        header = data[at:at + 60]
        name, mtime, size = header[:16].decode().strip(), int(header[16:28]), int(header[48:58])
        body = data[at + 60:at + 60 + size]
        at += 60 + size + (size & 1)
        if mtime != epoch:
            print("%s: the member %s has the time %d" % (deb, name, mtime)); bad += 1
        if name.startswith(("control.tar", "data.tar")):
            with tarfile.open(fileobj=io.BytesIO(body)) as tar:
                for member in tar:
                    if member.mtime != epoch:
                        print("%s: %s %s has the time %d" % (deb, name, member.name, member.mtime)); bad += 1
sys.exit(1 if bad else 0)
EOF
for folder in "$src" "$build"; do
  if grep -rlF "$folder" "$work/unpacked"; then fail "the files above name the folder $folder"; fi
done

# Nothing at all: no error, warning, information or pedantic tag.
echo "$ lintian --pedantic -I -E $(cd "$work" && echo ./*.deb)"
rc=0
lintian --pedantic -I -E "$work"/*.deb >"$work/lintian" 2>"$work/lintian.err" || rc=$?
cat "$work/lintian"
grep -v '^running with root privileges' "$work/lintian.err" >&2 || true
[ ! -s "$work/lintian" ] || fail "lintian has remarks on the packages"
[ "$rc" = 0 ] || fail "lintian ended with $rc"

for package in savetool saveedit savetool-dbgsym saveedit-dbgsym; do
  echo "$test_name: $(basename "$(deb_of "$package")") $(sha256sum "$(deb_of "$package")" | cut -c1-16)...," \
    "$(contents "$package" | wc -l) files; Depends: $(field "$package" Depends)"
done

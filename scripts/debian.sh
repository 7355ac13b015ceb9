#!/usr/bin/env bash
# The Debian packages of a native build (make deb):
#   OUT_DIR/savetool_VERSION_ARCH.deb          savetool, its manual pages, bash
#                                              completion and JSON Schema
#   OUT_DIR/saveedit_VERSION_ARCH.deb          the editor and its desktop files
#   OUT_DIR/savetool-dbgsym_VERSION_ARCH.deb   the debug information of each,
#   OUT_DIR/saveedit-dbgsym_VERSION_ARCH.deb   found by its build ID
# Each package is the install component of its name under /usr. Its program
# is stripped as Debian strips its own (the compilers' notes too), with a
# link to its debug file; the libraries it needs are found by
# dpkg-shlibdeps. Every file, every folder and every member of the package
# gets the release time (BUILD_DIR/debian/package.env), and the archive is
# made with one compressor thread, so that the same sources give the same
# bytes on every machine.
#
#   debian.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(realpath "${1:?usage: debian.sh BUILD_DIR OUT_DIR}")
out=$(realpath -m "${2:?usage: debian.sh BUILD_DIR OUT_DIR}")
conf=$build/debian
[ -f "$conf/package.env" ] || { echo "debian.sh: $build is no configured native build" >&2; exit 2; }
for tool in cmake dpkg-deb dpkg-shlibdeps readelf file md5sum; do
  command -v "$tool" >/dev/null || { echo "debian.sh: $tool is missing (scripts/setup-deps.sh installs it)" >&2; exit 2; }
done
# shellcheck source=/dev/null
source "$conf/package.env"
arch=$(dpkg --print-architecture)
export SOURCE_DATE_EPOCH=$source_date_epoch LC_ALL=C

stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage" "$out"

# installed_size ROOT: the Installed-Size field, as dpkg-gencontrol counts
# it: each file's size in KiB, rounded up, and one for anything else.
installed_size() {
  find "$1" -mindepth 1 -path "$1/DEBIAN" -prune -o -printf '%y %s\n' |
    awk '$1 == "f" { n += int(($2 + 1023) / 1024) } $1 != "f" { n += 1 } END { print n }'
}

# finish ROOT: modes as Debian's packages have them, the md5sums and the
# release time on everything.
finish() {
  local root=$1
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod go-w,a+r {} +
  (cd "$root" && find usr -type f | sort | xargs -d '\n' md5sum >DEBIAN/md5sums)
  chmod 0644 "$root/DEBIAN/md5sums" "$root/DEBIAN/control"
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

build_deb() {
  local root=$1 name=$2
  dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$out/${name}_${version}_$arch.deb" >/dev/null
  echo "debian.sh: $out/${name}_${version}_$arch.deb"
}

# dpkg-shlibdeps reads the source package's control file; a minimal one in
# a folder of its own is enough.
shlibs=$stage/shlibdeps
mkdir -p "$shlibs/debian"
printf 'Source: saveedit\n\nPackage: saveedit\nArchitecture: any\n' >"$shlibs/debian/control"

for package in savetool saveedit; do
  root=$stage/$package
  debug=$stage/$package-dbgsym
  DESTDIR=$root cmake --install "$build" --component "$package" --prefix /usr >/dev/null
  mkdir -p "$root/DEBIAN" "$debug/DEBIAN"

  programs=()
  build_ids=()
  while IFS= read -r -d '' f; do
    file -b "$f" | grep -q '^ELF' || continue
    programs+=("$f")
    id=$(readelf -n "$f" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
    [ -n "$id" ] || { echo "debian.sh: ${f#"$root"} has no build ID" >&2; exit 1; }
    build_ids+=("$id")
    target=$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    mkdir -p "$(dirname "$target")"
    "$objcopy" --only-keep-debug --compress-debug-sections "$f" "$target"
    "$strip" --remove-section=.comment --remove-section=.note "$f"
    "$objcopy" --add-gnu-debuglink="$target" "$f"
    chmod 0644 "$target"
  done < <(find "$root/usr" -type f -perm -u+x -print0 | sort -z)
  [ ${#programs[@]} -gt 0 ] || { echo "debian.sh: the component $package has no program" >&2; exit 1; }

  depends=$(cd "$shlibs" && dpkg-shlibdeps -O -e "${programs[@]}" 2>"$stage/shlibdeps.err" |
    sed -n 's/^shlibs:Depends=//p') || { cat "$stage/shlibdeps.err" >&2; exit 1; }
  # The editor finds its fonts by name at run time, and its package comes
  # with savetool.
  [ "$package" = saveedit ] && depends="$depends, savetool (= $version), fonts-ipafont-gothic"
  {
    sed '/^Description:/,$d' "$conf/$package.control"
    echo "Architecture: $arch"
    echo "Installed-Size: $(installed_size "$root")"
    echo "Depends: $depends"
    sed -n '/^Description:/,$p' "$conf/$package.control"
  } >"$root/DEBIAN/control"
  finish "$root"
  build_deb "$root" "$package"

  # The debug package, as Debian's tools make them: its documents are its
  # program's package's, through a link.
  mkdir -p "$debug/usr/share/doc"
  ln -s "$package" "$debug/usr/share/doc/$package-dbgsym"
  {
    echo "Package: $package-dbgsym"
    echo "Source: saveedit"
    echo "Version: $version"
    echo "Auto-Built-Package: debug-symbols"
    echo "Architecture: $arch"
    sed -n 's/^Maintainer: /&/p' "$conf/$package.control"
    echo "Installed-Size: $(installed_size "$debug")"
    echo "Depends: $package (= $version)"
    echo "Section: debug"
    echo "Priority: optional"
    echo "Description: debug symbols for $package"
    echo "Build-Ids: ${build_ids[*]}"
  } >"$debug/DEBIAN/control"
  finish "$debug"
  build_deb "$debug" "$package-dbgsym"
done
rm -rf "$stage"

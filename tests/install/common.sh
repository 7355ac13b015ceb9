# Shared by install_test.sh and deb_test.sh; source it.
#
#   install_args NAME BUILD_DIR WORK_DIR APP_ID VERSION
#       sets $build, $work (emptied), $id and $version; fail() starts its
#       messages with NAME
#   package_files PACKAGE APP_ID
#       the files of the package (savetool or saveedit), relative to the
#       prefix, sorted
#   installed_files APP_ID
#       the files an install holds, those of both packages, sorted

install_args() {
  test_name=$1
  build=$(realpath "$2")
  work=$(realpath -m "$3")
  id=$4
  version=$5
  rm -rf "$work"
  mkdir -p "$work"
}

fail() {
  echo "$test_name: $*" >&2
  exit 1
}

package_files() {
  local package=$1 id=$2 size
  {
    case "$package" in
      savetool)
        printf '%s\n' bin/savetool share/man/man1/savetool.1.gz share/man/ja/man1/savetool.1.gz \
          share/bash-completion/completions/savetool share/savetool/savetool.schema.json ;;
      saveedit)
        printf '%s\n' bin/saveedit share/saveedit/saveedit.HLP \
          "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" "share/mime/packages/$id.xml" \
          share/icons/hicolor/scalable/apps/saveedit.svg \
          share/man/man1/saveedit.1.gz share/man/ja/man1/saveedit.1.gz
        for size in 16 32 48 128 256; do
          echo "share/icons/hicolor/${size}x${size}/apps/saveedit.png"
        done ;;
    esac
    printf '%s\n' "share/doc/$package/copyright" "share/doc/$package/changelog.gz"
  } | LC_ALL=C sort
}

installed_files() {
  { package_files savetool "$1"; package_files saveedit "$1"; } | LC_ALL=C sort
}

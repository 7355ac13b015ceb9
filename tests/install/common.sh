# Shared by install_test.sh and deb_test.sh; source it.
#
#   install_args NAME BUILD_DIR WORK_DIR APP_ID VERSION
#       sets $build, $work (emptied), $id and $version; fail() starts its
#       messages with NAME
#   installed_files APP_ID
#       the files an install holds, relative to its prefix, sorted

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

installed_files() {
  local id=$1 size
  {
    printf '%s\n' bin/saveedit bin/savetool share/saveedit/saveedit.HLP \
      "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" "share/mime/packages/$id.xml" \
      share/icons/hicolor/scalable/apps/saveedit.svg \
      share/man/man1/saveedit.1.gz share/man/man1/savetool.1.gz \
      share/man/ja/man1/saveedit.1.gz share/man/ja/man1/savetool.1.gz \
      share/bash-completion/completions/savetool \
      share/doc/saveedit/copyright share/doc/saveedit/changelog.gz
    for size in 16 32 48 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/saveedit.png"
    done
  } | LC_ALL=C sort
}

# The files an install holds, relative to its prefix, sorted:
#   installed_files APP_ID
installed_files() {
  local id=$1 size
  {
    printf '%s\n' bin/saveedit bin/saveedit.HLP bin/savetool \
      "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
      share/icons/hicolor/scalable/apps/saveedit.svg \
      share/man/man1/saveedit.1.gz share/man/man1/savetool.1.gz
    for size in 16 32 48 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/saveedit.png"
    done
  } | LC_ALL=C sort
}

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing, so that a second run is quick. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  # The builds use Ninja where it is installed (scripts/configure.sh).
  ninja-build
  googletest libgtest-dev libbenchmark-dev
  # savetool's tests read its JSON back, and validate it against its schema.
  nlohmann-json3-dev python3-jsonschema
  clang libclang-rt-14-dev
  # The manual pages, the checks of the install tree and the Debian package:
  # the MIME database, bash's completion folder and Debian's package checker.
  man-db groff-base desktop-file-utils appstream dpkg-dev file shared-mime-info libglib2.0-bin bash-completion
  lintian
  # The Windows zip, the installer (NSIS) and their tests.
  zip unzip nsis
)
need_i386=0
# Extra package groups may be asked for: scripts/setup-deps.sh gui wine
for group in "$@"; do
  case "$group" in
    # GTK 2 only for the test of the desktop's file chooser, which FLTK
    # loads at run time where it is installed: the program needs none.
    gui) packages+=(libfltk1.3-dev libfontconfig-dev zlib1g-dev fonts-ipafont-gothic xvfb xdotool x11-utils x11-apps imagemagick
                    libgtk2.0-0) ;;
    # The 32-bit Windows cross build and Wine to run it. The posix-thread
    # compiler is the one with std::thread and std::mutex.
    # Droid Sans Fallback (Japanese glyphs, no Latin ones) for the test of a
    # clean prefix, where Wine's font fallback would pick it.
    wine) packages+=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 fonts-ipafont-gothic
                     fonts-droid-fallback)
          need_i386=1 ;;
    *) echo "setup-deps: unknown package group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
# Wait for another apt run on the same machine rather than fail.
apt_opts=(-q -o DPkg::Lock::Timeout=900)
$sudo apt-get "${apt_opts[@]}" update
$sudo apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}"

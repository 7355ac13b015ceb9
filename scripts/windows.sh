#!/usr/bin/env bash
# The 32-bit Windows cross build (mingw-w64) and its tests under Wine.
#
#   windows.sh build BUILD_DIR [CONFIG]   configure BUILD_DIR with the mingw
#                                         toolchain and build everything
#   windows.sh dist BUILD_DIR [CONFIG]    the same, then the zip for Windows
#                                         (BUILD_DIR/saveedit-<version>-win32.zip)
#   windows.sh test BUILD_DIR [CONFIG]    the same as build, then every test
#                                         under Wine
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
action=${1:?usage: windows.sh build|dist|test BUILD_DIR [CONFIG]}
build=${2:?usage: windows.sh build|dist|test BUILD_DIR [CONFIG]}
config=${3:-RelWithDebInfo}
jobs=${SAVEEDIT_WINE_JOBS:-$(nproc)}

if ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
  echo "windows.sh: mingw-w64 is not installed (scripts/setup-deps.sh wine installs it)" >&2
  exit 2
fi

# Tests that need the build start it too; one build of a folder at a time.
mkdir -p "$build"
exec 8>"$build/.build.lock"
flock 8
bash "$src/scripts/configure.sh" "$build" -S "$src" --toolchain "$src/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="$config" -DSAVEEDIT_WERROR=ON
cmake --build "$build" -j"$jobs"
[ "$action" = dist ] && cmake --build "$build" --target windows_dist
flock -u 8
exec 8>&-

case "$action" in
  build | dist) ;;
  test) ctest --test-dir "$build" --output-on-failure -j"$jobs" ;;
  *) echo "windows.sh: unknown action '$action'" >&2; exit 2 ;;
esac

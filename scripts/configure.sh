#!/usr/bin/env bash
# Configures a build folder with Ninja where it is installed and with Make
# where it is not (SAVEEDIT_GENERATOR names another generator). CMake will
# not switch the generator of a folder, so a folder made with another one
# has its cache cleared first and is configured anew; what else it holds
# (a Wine prefix, a fuzz corpus) stays, and the new generator builds
# everything once again.
#   configure.sh BUILD_DIR [cmake arguments...]
set -euo pipefail
build=${1:?usage: configure.sh BUILD_DIR [cmake arguments...]}
shift

if [ -n "${SAVEEDIT_GENERATOR:-}" ]; then
  generator=$SAVEEDIT_GENERATOR
elif command -v ninja >/dev/null; then
  generator=Ninja
else
  generator="Unix Makefiles"
fi

cache=$build/CMakeCache.txt
if [ -f "$cache" ]; then
  previous=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
  if [ "$previous" != "$generator" ]; then
    echo "configure: $build was made with $previous; configuring it anew with $generator"
    rm -rf "$cache" "$build/CMakeFiles"
  fi
fi
cmake -G "$generator" -B "$build" "$@" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing, so that a second run is quick. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git python3
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
)
# Extra package groups may be asked for: scripts/setup-deps.sh gui wine
for group in "$@"; do
  case "$group" in
    gui) packages+=(libfltk1.3-dev fonts-ipafont-gothic xvfb xdotool x11-utils x11-apps imagemagick) ;;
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
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its tools and its tests build on.
# Safe to run again: apt skips what is already there. Retries when apt is locked.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libspdlog-dev libfmt-dev nlohmann-json3-dev libglm-dev
  libsdl2-dev libepoxy-dev libstb-dev libtinygltf-dev libopenal-dev libasound2-dev
  libfreetype-dev fonts-dejavu-core libicu-dev
  xvfb xauth libgl1-mesa-dri mesa-utils sox
  clang clang-format libclang-rt-14-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  libnice-dev libsoup-3.0-dev libssl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

retry() {
  for attempt in 1 2 3 4 5 6; do
    "$@" && return 0
    echo "apt busy or failed (attempt $attempt), retrying in 10 s" >&2
    sleep 10
  done
  return 1
}

retry $SUDO apt-get update -q
retry $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages Glowchain needs to build, run and test.
# Skips what is present; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl1.2-compat-dev libglew-dev libdevil-dev libvorbis-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
  libcairo2-dev libpng-dev fonts-dejavu-core
  xvfb xdotool x11-utils x11-apps evilwm imagemagick sox libsox-fmt-all
  libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "setup: package installation failed (log: $log)"
  exit 1
fi
rm -f "$log"
echo "setup: installed ${#missing[@]} package(s)"

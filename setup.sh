#!/usr/bin/env bash
# Installs the Debian packages Glowchain needs, by purpose:
#   ./setup.sh run    building and playing: build tools, the game's libraries, the generator's
#   ./setup.sh web    run's, and what the web build adds (emscripten, the stb headers)
#   ./setup.sh board  run's, and the world board server's libraries (./board.sh)
#   ./setup.sh test   all of the above, and what the tests, fuzzers and packaging checks add
# Without an argument it installs everything, as test does.
# Skips what is present; runs apt-get update only when something is missing.
set -euo pipefail
cd "$(dirname "$0")"

purpose=${1:-test}
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl1.2-compat-dev libglew-dev libdevil-dev libvorbis-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
  libcairo2-dev libpng-dev fonts-dejavu-core
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libicu-dev
)
WEB_PACKAGES=(emscripten libstb-dev python3)
BOARD_PACKAGES=(libmicrohttpd-dev libsqlite3-dev libpqxx-dev nlohmann-json3-dev libssl-dev libseccomp-dev)
TEST_PACKAGES=(
  iproute2 xvfb xdotool x11-utils x11-apps evilwm imagemagick sox libsox-fmt-all
  libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev libcpp-httplib-dev
  desktop-file-utils appstream dpkg-dev lintian prometheus systemd
  chromium chromium-headless-shell nodejs postgresql nginx-light openssl
  faketime shared-mime-info xdg-utils man-db
)
case "$purpose" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  web) PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
  board) PACKAGES=("${RUN_PACKAGES[@]}" "${BOARD_PACKAGES[@]}") ;;
  test)
    PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${BOARD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
    # npm comes with some builds of nodejs and as its own package with Debian's.
    command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
    ;;
  *)
    echo "usage: $0 [run|web|board|test]"
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# puppeteer-core for the browser test, at the version the lock file names.
# It drives Debian's Chromium and downloads no browser.
web_test_modules() {
  [ "$purpose" = test ] || return 0
  if [ ! -f tests/web/node_modules/puppeteer-core/package.json ]; then
    echo "setup: installing the browser test's node modules"
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages for $purpose present"
  web_test_modules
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
web_test_modules

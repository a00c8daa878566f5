#!/usr/bin/env bash
# Installs what is missing, builds the web version and serves it on 127.0.0.1.
# PORT chooses the port (8080 by default).
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh web
emcmake cmake -S . -B build-web -DGLOWCHAIN_HOST_BUILD="$PWD/build" >/dev/null
cmake --build build-web -j "$(nproc)" --target glowchain

port=${PORT:-8080}
echo "Glowchain in a browser: http://127.0.0.1:$port/glowchain.html (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web

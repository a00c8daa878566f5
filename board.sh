#!/usr/bin/env bash
# Installs what is missing, builds the world board with the game that checks its
# runs, and starts it on the embedded store (build/board.db, on 127.0.0.1:8090).
# Options are passed on: ./board.sh --listen 0.0.0.0:8090
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh board
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target glowchain-board glowchain game_data

exec build/board/glowchain-board --database "sqlite:$PWD/build/board.db" "$@"

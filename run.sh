#!/usr/bin/env bash
# Installs what is missing, builds the game with its generated data and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target glowchain game_data

cd build/game
exec ../glowchain

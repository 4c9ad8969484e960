#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the game. Arguments go to tvxq77
# (for example the path of the cartridge image; without one the launcher window
# opens to choose it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DTVXQ77_BUILD_TESTS=OFF -DTVXQ77_BUILD_BENCH=OFF
exec ./build/tvxq77 "$@"

#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh -DTVXQ77_BUILD_TESTS=ON -DTVXQ77_BUILD_BENCH=ON "$@"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Tests that need a window or OpenGL run under a virtual X server. It does not
# reset itself when its last client leaves (-noreset): a test that closes its
# window and opens another would otherwise find the server refusing it for a
# moment whenever no other test had a window open. The test of starts on a
# display that resets runs a server of its own.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
fi
exec ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

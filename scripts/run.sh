#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the game. Arguments go to tvxq77
# (for example the path of the cartridge image; without one the launcher window
# opens to choose it).
#
# The program starts in its data folder (GENESIS_USER_DIR, or build/ beside
# the executable): the launcher writes its set-up files (rom.cfg, disc.cfg,
# bios.cfg) into the folder it starts in, and they belong there, not in the
# checkout. Arguments that name existing files or folders are passed on as
# absolute paths, so they still name what they named here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
# The optimised program (-O3), compiled by the profile of a training run of
# the scripted game (cmake/pgo.cmake): a frame of live play takes about 12%
# fewer host instructions than with the default build type's -O2 -g. The
# crash report names guest routines from the symbol file beside the
# cartridge, so it needs no host debug information.
bash scripts/build.sh -DTVXQ77_BUILD_TESTS=OFF -DTVXQ77_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release -DTVXQ77_PGO=ON
args=()
for a in "$@"; do
  if [[ "$a" != -* && -e "$a" ]]; then args+=("$(realpath -- "$a")"); else args+=("$a"); fi
done
data=${GENESIS_USER_DIR:-$root/build}
mkdir -p -- "$data"
cd -- "$data"
exec "$root/build/tvxq77" "${args[@]+"${args[@]}"}"

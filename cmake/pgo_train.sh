#!/usr/bin/env bash
# The training run of a profile-guided build (cmake/pgo.cmake): the
# instrumented program plays the scripted whole game (start-up, the set-up
# menu, live play with the band, the kick returns) on the synthetic
# cartridge, unpaced and headless (SDL's dummy drivers), with its replay
# recorded as in a player's run. The game is scripted and the run unpaced,
# so the emulation counts the same in every run; code timed by the host's
# clock or run on the shell's other threads (the sound output, the replay
# writer, the stage timer: 21 of 375 objects) counts a little differently.
# Its counts are then put where the product's compiles look for them, each
# under its object's whole path in the build folder with '/' as '#'.
#
# usage: pgo_train.sh PROGRAM COPY_DIR COUNTS_DIR BUILD_DIR PROFILE_DIR PYTHON
#                     CART_MAKER CRC32 SCRIPT
set -euo pipefail
program=$1 copy_dir=$2 counts=$3 build_dir=$4 profile=$5 python=$6 cart_maker=$7 crc=$8
script=$9
rm -rf -- "$counts" "$profile"
mkdir -p -- "$counts" "$profile"
home=$(mktemp -d)
trap 'rm -rf -- "$home"' EXIT
"$python" "$cart_maker" "$home/cart.bin" --crc "$crc" >/dev/null
if ! (cd "$home" && GENESIS_USER_DIR=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$program" --benchmark 80000 --input-script "$script" "$home/cart.bin" \
      >"$home/run.log" 2>&1); then
  tail -n 40 "$home/run.log" >&2
  echo "pgo_train.sh: the training run failed" >&2
  exit 1
fi
mangled() { printf '%s' "$1" | tr / '#'; }
from=$(mangled "$copy_dir")#
to=$(mangled "$build_dir")#
found=0
for f in "$counts"/*.gcda; do
  [ -e "$f" ] || continue
  name=${f##*/}
  [[ "$name" == "$from"* ]] || continue
  rest=${name#"$from"}
  cp -- "$f" "$profile/$to$rest"
  found=$((found + 1))
done
if [ "$found" -eq 0 ]; then
  echo "pgo_train.sh: the training run left no counts in $counts" >&2
  exit 1
fi
touch "$profile/trained.stamp"

#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev
  libboost-context-dev
  libxxhash-dev
  nettle-dev zlib1g-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libimgui-dev
  libtomlplusplus-dev
  libstb-dev
  libfreetype-dev libharfbuzz-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  xvfb xauth x11-utils
  libz80ex-dev
  nlohmann-json3-dev
  python3
  # The launcher's fonts (cmake/launcher_assets.cmake): Lato, Noto Sans
  # Symbols 2, Noto Sans CJK (subset to Japanese with fontTools), Noto Color
  # Emoji.
  fonts-lato fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji python3-fonttools
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: done"

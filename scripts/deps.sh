#!/usr/bin/env bash
# Installs the Debian packages the game needs, and only those that are missing.
#   scripts/deps.sh play   libraries and tools to build and run the game
#   scripts/deps.sh test   the same plus test, benchmark and virtual-display tools, and the
#                          browser build's tools
#   scripts/deps.sh web    the browser build and its server: emscripten, python3
set -euo pipefail

want=(cmake ninja-build g++ pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev fonts-dejavu-core dpkg-dev
      zlib1g-dev libboost1.81-dev libssl-dev)
web=(emscripten python3)
# The page's tests: Debian's chromium, driven by puppeteer-core from the npm registry.
browser=(chromium)
command -v npm >/dev/null 2>&1 || browser+=(npm)
if [ "${1:-play}" = web ]; then
  want=("${web[@]}")
elif [ "${1:-play}" = test ]; then
  want+=(clang libclang-rt-dev libgtest-dev libbenchmark-dev nlohmann-json3-dev
         xvfb xdotool imagemagick python3 x11-xserver-utils
         lintian desktop-file-utils appstream nftables vde2 "${web[@]}" "${browser[@]}")
else
  want+=(nlohmann-json3-dev)
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the browser version with Debian's emscripten:
#   scripts/build_web.sh BUILD_DIR ASSETS_DIR
# BUILD_DIR/skirmish-sim.js is the runner for node; BUILD_DIR/site is the page with the module
# and the pictures and sounds of ASSETS_DIR (made by the desktop build's tools).
set -euo pipefail
# Both folders are where the caller names them (the build reads the assets from its own folder).
out=$(realpath -m "${1:?build directory}")
assets=$(realpath -m "${2:?assets directory}")
cd "$(dirname "$0")/.."
# Debian's emscripten finds its node modules here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKIRMISH_TESTS=OFF \
  -DSKIRMISH_BENCH=OFF -DSKIRMISH_WEB_ASSETS="$assets" >/dev/null
cmake --build "$out"
# The page's icons: the game's own, drawn by the desktop build beside its assets.
icons="$assets/../icons"
if [ -f "$icons/32x32/apps/skirmish.png" ]; then
  cp "$icons/32x32/apps/skirmish.png" "$out/site/skirmish.png"
  for n in 192 256 512; do cp "$icons/${n}x$n/apps/skirmish.png" "$out/site/skirmish-$n.png"; done
  cp "$assets/../web-icons/skirmish-maskable.png" "$out/site/skirmish-maskable.png"
fi
# The module's size in the page, for its loading bar (which moves with the module's bytes).
wasm_bytes=$(stat -c %s "$out/site/skirmish.wasm")
sed -i "s|<meta name=\"skirmish-wasm-bytes\" content=\"0\">|<meta name=\"skirmish-wasm-bytes\" content=\"$wasm_bytes\">|" "$out/site/index.html"
# What the service worker keeps for offline play: every file of the site.
(cd "$out/site" && find . -type f ! -name files.txt ! -name sw.js | sed 's|^\./||' | sort > files.txt)

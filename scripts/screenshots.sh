#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program: builds it, runs it on a virtual X
# server (Xvfb) with the sample picture, and lets it save what the screen shows at x4, with
# the zoom menu open, and with the conversion and character-size dialogs open, into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out/release -j2 --target pixmill

mkdir -p docs
# A settings folder of its own, so the screenshots show no recent files of the user's.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
XDG_CONFIG_HOME="$settings" PIXMILL_SCREENSHOT_DIR="$(pwd)/docs" \
  xvfb-run -a -s "-screen 0 1024x768x24" out/release/pixmill sample/sample.bmp

for f in main-x4.png menu-zoom.png convert-dialog.png charsize-dialog.png; do
  [ -s "docs/$f" ] || { echo "screenshots: docs/$f was not written" >&2; exit 1; }
  echo "docs/$f"
done

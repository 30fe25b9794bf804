#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program: builds it, runs it on a virtual X
# server (Xvfb) with the sample picture, and lets it save what the screen shows at x4, with
# the zoom menu open, in the preview and diagnostic view modes, and with the conversion and
# character-size dialogs open, into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out/release -j2 --target pixmill

mkdir -p docs
docs="$(pwd)/docs"
program="$(pwd)/out/release/pixmill"
# A settings folder of its own, so the screenshots show no recent files of the user's.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT

# The dialogs show the picture's folder. Where a private mount namespace can be had (root),
# the sample lies in /home/user/pictures on a tmpfs that only this run sees, so the pictures
# show a neutral path instead of this machine's folders; elsewhere it is opened where it is.
shoot() {  # PICTURE
  XDG_CONFIG_HOME="$settings" PIXMILL_SCREENSHOT_DIR="$docs" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$program" "$1"
}
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  export -f shoot
  export settings docs program
  unshare -m bash -euo pipefail -c '
    mount --make-rprivate /
    mount -t tmpfs pixmill-shots /home
    mkdir -p /home/user/pictures
    cp sample/sample.bmp /home/user/pictures/sample.bmp
    cd /home/user && HOME=/home/user shoot /home/user/pictures/sample.bmp'
else
  shoot sample/sample.bmp
fi

for f in main-x4.png menu-zoom.png preview-x4.png diagnose-x4.png convert-dialog.png \
  charsize-dialog.png; do
  [ -s "docs/$f" ] || { echo "screenshots: docs/$f was not written" >&2; exit 1; }
  echo "docs/$f"
done

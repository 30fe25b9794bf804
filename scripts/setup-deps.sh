#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, if any are missing.
# Safe to run again: it only calls apt-get when something is not installed yet.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libdeflate-dev
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  pasmo
  # the proof on emulated consoles (scripts/test-target.sh): the GBA and Game Boy compilers and
  # the mGBA emulator core as a library
  gcc-arm-none-eabi binutils-arm-none-eabi sdcc libmgba-dev
  # only for the hardening and benchmark scripts: the conformance tables' reference decoder
  # and the comparisons' other side, the memory checker, peak memory figures, the
  # whole-process timer, and the C-array writer bench/compare.sh sets beside ours
  imagemagick valgrind time hyperfine xxd
  # the colour-fitting comparisons' other quantiser and perceptual distance (bench/quality.sh)
  pngquant butteraugli
  dpkg-dev file man-db groff-base desktop-file-utils
)
# The desktop program: Qt 6 Widgets and Qt Test (moc and rcc come with the dev tools, the
# offscreen platform the tests run on with the platform plugins), the Japanese font its
# dialogs use, and the virtual X server the screenshot script runs it on.
# PIXMILL_GUI=OFF skips them, for machines that build only the core and the CLI.
if [ "${PIXMILL_GUI:-ON}" = "ON" ]; then
  packages+=(qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6test6 fonts-ipafont-gothic xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

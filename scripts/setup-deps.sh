#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, if any are missing.
# Safe to run again: it only calls apt-get when something is not installed yet.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libdeflate-dev
  libcli11-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  pasmo
  # the proof on emulated consoles (scripts/test-target.sh): the GBA and Game Boy compilers and
  # the mGBA emulator core as a library
  gcc-arm-none-eabi binutils-arm-none-eabi sdcc libmgba-dev
  # only for the hardening and benchmark scripts: the conformance tables' reference decoder
  # and the comparisons' other side, the memory checker, peak memory figures, the
  # whole-process timer, the C-array writer bench/compare.sh sets beside ours, and the
  # quantiser bench/fit-compare.sh and bench/quality.sh run beside the fitting (run only,
  # never linked), with the perceptual distance bench/quality.sh scores by
  imagemagick valgrind time hyperfine xxd pngquant butteraugli
  dpkg-dev file man-db groff-base desktop-file-utils
)
# The desktop program: Qt 6 Widgets and Qt Test (moc and rcc come with the dev tools, the
# offscreen platform the tests run on with the platform plugins), the Japanese font its
# dialogs use, and the virtual X server the screenshot script runs it on.
# PIXMILL_GUI=OFF skips them, for machines that build only the core and the CLI.
if [ "${PIXMILL_GUI:-ON}" = "ON" ]; then
  packages+=(qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6test6 fonts-ipafont-gothic xvfb xauth)
fi

# The Windows build (scripts/build-windows.sh) and its tests under wine: mingw-w64 with
# posix threads, zlib built for it, and the 64-bit wine. PIXMILL_WINDOWS=1 asks for them.
if [ "${PIXMILL_WINDOWS:-0}" = "1" ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine zip)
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

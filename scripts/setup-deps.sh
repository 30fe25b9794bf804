#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, if any are missing.
# Safe to run again: it only calls apt-get when something is not installed yet.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev zlib1g-dev
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  pasmo
  # only for the hardening scripts: the conformance tables' reference decoder, the memory
  # checker, and peak memory figures
  imagemagick valgrind time
  dpkg-dev file man-db groff-base desktop-file-utils
)
if [ "${PIXMILL_GUI:-OFF}" = "ON" ]; then
  packages+=(qt6-base-dev libqt6test6 fonts-ipafont-gothic xvfb)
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

#!/usr/bin/env bash
# Builds the Debian package out/package/pixmill_<version>_amd64.deb (Release build, no tests)
# and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh >&2

dir=out/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPIXMILL_TESTS=OFF -DPIXMILL_BENCH=OFF >/dev/null
cmake --build "$dir" -j2 >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$(pwd)/$dir"/pixmill_*_amd64.deb

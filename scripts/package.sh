#!/usr/bin/env bash
# Builds the Debian package out/package/pixmill_<version>_amd64.deb (Release build, no tests)
# and prints its path. `package.sh windows` builds the zip for Windows users instead,
# out/package/pixmill-cli-<version>-windows-x64.zip: pixmill-cli.exe (the cross build of
# scripts/build-windows.sh, stripped), the README and the licences of the libraries linked
# into it (libpng, zlib, libdeflate); prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

windows_zip() {
  local exe version deps staging zip
  exe=$(./scripts/build-windows.sh)
  version=$(sed -nE 's/^project\(pixmill VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
  deps=out/windows-deps/src
  staging=out/package/pixmill-cli-$version-windows-x64
  zip=$(pwd)/$staging.zip
  rm -rf "$staging" "$zip"
  mkdir -p "$staging/licences"
  x86_64-w64-mingw32-strip -o "$staging/pixmill-cli.exe" "$exe"
  cp README.md "$staging/"
  cp "$deps"/libpng1.6-*/LICENSE "$staging/licences/libpng.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$staging/licences/zlib.txt"
  cp "$deps"/libdeflate-*/COPYING "$staging/licences/libdeflate.txt"
  # Header-only libraries compiled into the program.
  cp /usr/share/doc/libcli11-dev/copyright "$staging/licences/CLI11.txt"
  cp /usr/share/doc/libtomlplusplus-dev/copyright "$staging/licences/tomlplusplus.txt"
  [ ! -f LICENSE ] || cp LICENSE "$staging/licences/pixmill.txt"
  (cd "$(dirname "$staging")" && zip -q -r -X "$zip" "$(basename "$staging")")
  echo "$zip"
}

if [ "${1:-}" = "windows" ]; then
  PIXMILL_WINDOWS=1 ./scripts/setup-deps.sh >&2
  windows_zip
  exit 0
fi
./scripts/setup-deps.sh >&2

dir=out/package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPIXMILL_TESTS=OFF -DPIXMILL_BENCH=OFF >/dev/null
cmake --build "$dir" -j2 >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$(pwd)/$dir"/pixmill_*_amd64.deb

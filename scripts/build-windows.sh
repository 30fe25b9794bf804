#!/usr/bin/env bash
# Cross-builds pixmill-cli.exe for 64-bit Windows (Release, static runtime: it needs no DLL
# beyond the system's) with Debian's mingw-w64 and prints its path. zlib comes from Debian's
# package for mingw; libpng and libdeflate are built here from Debian's source packages of
# the main suite (a deb-src entry beside the machine's own is added once), into
# out/windows-deps, and reused while their versions stay.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
PIXMILL_WINDOWS=1 PIXMILL_GUI=OFF ./scripts/setup-deps.sh >&2

deps=$root/out/windows-deps
sources=$deps/src
toolchain=$root/cmake/mingw-w64.cmake
mingw=x86_64-w64-mingw32
mkdir -p "$sources"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The archive the machine installs from, as a deb-src entry: the same URIs, suites and key.
add_source_entry() {
  local list=/etc/apt/sources.list.d/pixmill-deb-src.sources
  [ -f "$list" ] && return
  local original=/etc/apt/sources.list.d/debian.sources
  [ -f "$original" ] || { echo "build-windows: no $original to take the archive from" >&2; exit 1; }
  sed -E 's/^Types:.*/Types: deb-src/' "$original" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq >&2
}

# Unpacks Debian's source of PACKAGE (the main suite's version) once; prints its folder.
debian_source() {
  local package=$1 folder
  folder=$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$folder" ]; then
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    (cd "$sources" && apt-get source -qq "$package/$suite" >&2)
    folder=$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$folder"
}

# Builds and installs one CMake project into $deps, unless its stamp says it is there.
build_library() {  # NAME SOURCE-FOLDER CMAKE-OPTIONS...
  local name=$1 source=$2
  shift 2
  local stamp=$deps/.built-$name-$(basename "$source")
  [ -f "$stamp" ] && return
  cmake -S "$source" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPIXMILL_WINDOWS_DEPS="$deps" \
    -DCMAKE_INSTALL_PREFIX="$deps" "$@" >&2
  nice cmake --build "$deps/build-$name" -j2 >&2
  cmake --install "$deps/build-$name" >&2
  touch "$stamp"
}

if ! find "$sources" -maxdepth 1 -mindepth 1 -type d -name 'libpng1.6-*' | grep -q . ||
   ! find "$sources" -maxdepth 1 -mindepth 1 -type d -name 'libdeflate-*' | grep -q .; then
  add_source_entry
fi
zlib_library=/usr/$mingw/lib/libz.a
build_library libpng "$(debian_source libpng1.6)" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$zlib_library" -DZLIB_INCLUDE_DIR="/usr/$mingw/include"

# libdeflate builds with its own Makefile: only the static library, its header and a
# pkg-config file are taken.
build_libdeflate() {
  local source=$1 version
  local stamp=$deps/.built-libdeflate-$(basename "$source")
  [ -f "$stamp" ] && return
  version=$(sed -nE 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]+"(.*)"/\1/p' "$source/libdeflate.h")
  # Its Makefile names the static library of a Windows build libdeflatestatic.lib.
  nice make -C "$source" -j2 CC="$mingw-gcc-posix" AR="$mingw-ar" libdeflatestatic.lib >&2
  mkdir -p "$deps/lib/pkgconfig" "$deps/include"
  cp "$source/libdeflatestatic.lib" "$deps/lib/libdeflate.a"
  cp "$source/libdeflate.h" "$deps/include/"
  printf '%s\n' "prefix=$deps" 'Name: libdeflate' 'Description: deflate (static, for Windows)' \
    "Version: $version" 'Cflags: -I${prefix}/include' 'Libs: -L${prefix}/lib -ldeflate' \
    >"$deps/lib/pkgconfig/libdeflate.pc"
  touch "$stamp"
}
build_libdeflate "$(debian_source libdeflate)"

# CLI11 and toml++ are header-only: their headers are taken as they are into the dependency
# prefix (toml++ from Debian's libtomlplusplus-dev, which scripts/setup-deps.sh installs).
mkdir -p "$deps/include"
cp -r /usr/include/CLI /usr/include/toml++ "$deps/include/"

out=$root/out/windows
PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR= \
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPIXMILL_WINDOWS_DEPS="$deps" \
  -DZLIB_LIBRARY="$zlib_library" -DZLIB_INCLUDE_DIR="/usr/$mingw/include" \
  -DPIXMILL_GUI=OFF -DPIXMILL_TESTS=OFF -DPIXMILL_BENCH=OFF -DPIXMILL_WERROR=ON >&2
nice cmake --build "$out" -j2 --target pixmill-cli >&2
echo "$out/pixmill-cli.exe"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the tests in a normal build (the
# desktop program's on Qt's offscreen platform), again under AddressSanitizer +
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, a short run of each
# fuzz target, the Debian package installed into a scratch root, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

echo "== layers of the core: no folder includes one above it"
./scripts/check-layers.sh

# The builds are the presets of CMakePresets.json (out/<preset>); a compiler cache is used
# where one is installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
build() {  # build PRESET
  cmake --preset "$1" "${launcher[@]}" >/dev/null
  cmake --build --preset "$1"
}

echo "== build and test"
build release
ctest --preset release

echo "== the converted pictures on emulated GBA and Game Boy Color consoles"
./scripts/test-target.sh

echo "== develop build: stricter warnings, AddressSanitizer + UndefinedBehaviorSanitizer"
build develop
ctest --preset develop

echo "== ThreadSanitizer (conversion worker and cancel)"
# The desktop program's tests ran above; the threads they start are the core's.
build tsan
# ThreadSanitizer needs a memory layout without high-entropy address randomisation.
setarch "$(uname -m)" -R ctest --preset tsan

echo "== fuzz targets, 10 seconds each (scripts/fuzz.sh campaign makes the long runs)"
./scripts/fuzz.sh smoke

echo "== Debian package (install into a scratch root and use it)"
tests/package/check-package.sh "$(./scripts/package.sh)"

echo "== formatting"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

echo "All checks passed."

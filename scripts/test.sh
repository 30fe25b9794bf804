#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check: the tests in a normal build (the
# desktop program's on Qt's offscreen platform), again under AddressSanitizer +
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, a short run of each
# fuzz target, the Debian package installed into a scratch root, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

jobs=2
configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DPIXMILL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== build and test"
configure out/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
QT_QPA_PLATFORM=offscreen ctest --test-dir out/release -j"$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure out/asan -DCMAKE_BUILD_TYPE=Debug -DPIXMILL_SANITIZE=address,undefined -DPIXMILL_BENCH=OFF
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir out/asan -j"$jobs" --output-on-failure

echo "== ThreadSanitizer (conversion worker and cancel)"
# The desktop program's tests ran above; the threads they start are the core's.
configure out/tsan -DCMAKE_BUILD_TYPE=Debug -DPIXMILL_SANITIZE=thread -DPIXMILL_BENCH=OFF -DPIXMILL_GUI=OFF
# ThreadSanitizer needs a memory layout without high-entropy address randomisation.
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R \
  ctest --test-dir out/tsan -L thread -j"$jobs" --output-on-failure

echo "== fuzz targets, 10 seconds each (scripts/fuzz.sh campaign makes the long runs)"
./scripts/fuzz.sh smoke

echo "== Debian package (install into a scratch root and use it)"
tests/package/check-package.sh "$(./scripts/package.sh)"

echo "== layers of the core"
./scripts/check-layers.sh

echo "== formatting"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

echo "All checks passed."

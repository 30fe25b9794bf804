#!/usr/bin/env bash
# The thread stress test under ThreadSanitizer, many rounds (default 1000; the first argument
# changes it): conversions waited for, cancelled at any moment, cut short by DeleteContents,
# and documents destroyed mid-run. Not part of the default test run, which makes 20 rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
rounds=${1:-1000}
cmake -S . -B out/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIXMILL_SANITIZE=thread \
  -DPIXMILL_BENCH=OFF -DPIXMILL_WERROR=ON >/dev/null
cmake --build out/tsan -j2 --target test_thread_stress
# ThreadSanitizer needs a memory layout without high-entropy address randomisation.
PIXMILL_THREAD_REPEAT=$rounds TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R \
  out/tsan/tests/test_thread_stress
echo "tsan-stress: $rounds rounds of each case, no report"

#!/usr/bin/env bash
# Runs the loader fuzz target for a while (default 60 seconds), seeded with the
# conformance suites and the samples. Not part of the default test run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B out/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIXMILL_FUZZ=ON -DPIXMILL_TESTS=OFF -DPIXMILL_BENCH=OFF >/dev/null
cmake --build out/fuzz -j2 --target fuzz_load
corpus=out/fuzz/corpus
mkdir -p "$corpus"
for f in tests/data/third_party/bmpsuite/*/*.bmp sample/*.bmp; do
  { printf '\x00'; cat "$f"; } >"$corpus/bmp-$(basename "$f")"
done
for f in tests/data/third_party/pngsuite/*.png sample/*.png; do
  { printf '\x01'; cat "$f"; } >"$corpus/png-$(basename "$f")"
done
out/fuzz/fuzz/fuzz_load -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 "$corpus"

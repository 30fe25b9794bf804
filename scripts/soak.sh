#!/usr/bin/env bash
# The long memory checks, on demand:
# - the soak test: 2000 load -> edit -> save -> convert cycles in one process (PIXMILL_SOAK_CYCLES
#   to change), memory in use after 10 cycles and at the end;
# - valgrind memcheck over pixmill-cli: export-png of every BMP Suite and PngSuite file, and
#   one conversion to every format and kind. Any error or leak fails the run.
# Figures go to out/soak/soak.log.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B out/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMILL_WERROR=ON \
  -DPIXMILL_SOAK=ON -DPIXMILL_BENCH=OFF >/dev/null
cmake --build out/soak -j2 --target test_soak pixmill-cli
log=out/soak/soak.log
: >"$log"

echo "== soak" | tee -a "$log"
out/soak/tests/test_soak | tee -a "$log" | grep -E '^soak:|PASSED|FAILED'

echo "== valgrind memcheck over pixmill-cli" | tee -a "$log"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
runs=0
failed=0
memcheck() {  # memcheck ARG... : one run of pixmill-cli under memcheck
  runs=$((runs + 1))
  local status=0
  valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect out/soak/pixmill-cli "$@" \
    >/dev/null 2>"$scratch/valgrind.txt" || status=$?
  # 0 and 1 are the tool's own results (1: a file it refuses); 99 is memcheck's.
  if [ "$status" -gt 1 ]; then
    failed=$((failed + 1))
    { echo "memcheck failed ($status): pixmill-cli $*"; cat "$scratch/valgrind.txt"; } | tee -a "$log"
  fi
}
for file in tests/data/third_party/bmpsuite/{g,q,b,x}/*.bmp tests/data/third_party/pngsuite/*.png; do
  memcheck export-png "$file" -o "$scratch/out.png"
done
while IFS=$'\t' read -r index name kinds _; do
  IFS=, read -r -a kindList <<<"$kinds"
  for kind in "${kindList[@]}"; do
    memcheck convert sample/sample.bmp --mask sample/sample.png -f "$index" -k "$kind" \
      -o "$scratch/out.$kind" --force
  done
done < <(out/soak/pixmill-cli formats --tsv)
echo "memcheck: $runs runs of pixmill-cli, $failed with errors or leaks" | tee -a "$log"
[ "$failed" -eq 0 ]

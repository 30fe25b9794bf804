#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the
# core instrumented as well) and runs them. Not part of the default test run except the
# short smoke run that scripts/test.sh makes.
#
#   scripts/fuzz.sh smoke               every target briefly (about 50 s in all)
#   scripts/fuzz.sh run TARGET SECONDS  one target for a time
#   scripts/fuzz.sh runs TARGET COUNT   one target for a number of executions
#   scripts/fuzz.sh campaign            the long runs: 10 million executions of each loader
#                                       target, 1 million of each convert, edit, decode and
#                                       manifest target, all at once, niced, one job each
#
# Targets: bmp_load, png_load, convert, edit, decode, fit, manifest. Each starts from its seeds in
# fuzz/corpus and the inputs that once failed in fuzz/regressions, and grows a working corpus in
# out/fuzz/runs/corpus (out/fuzz/smoke/ for the smoke run). An input that fails lands in
# out/fuzz/runs/artifacts/TARGET/; copy it into fuzz/regressions/TARGET/ once the cause is
# fixed, so the replay test keeps it. Logs with libFuzzer's final figures go to
# out/fuzz/runs/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

targets=(bmp_load png_load convert edit decode fit manifest)

# build TARGET... : builds the fuzz programs of the targets named
build() {
  CC=clang CXX=clang++ cmake -S . -B out/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPIXMILL_FUZZ=ON -DPIXMILL_TESTS=OFF -DPIXMILL_BENCH=OFF -DPIXMILL_WERROR=ON >/dev/null
  local names=("$@")
  cmake --build out/fuzz -j2 --target "${names[@]/#/fuzz_}"
}

# Largest input a target is given: the biggest seed fits, and no input takes long.
max_len() {
  case $1 in
    bmp_load) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

# run_target TARGET LIBFUZZER-OPTION... : one run, one job, niced; its output goes to
# $area/logs/TARGET.log. Each target works in a folder of its own, where libFuzzer puts
# the job's log (fuzz-0.log), so several can run at once.
run_target() {
  local target=$1
  shift
  local root=$PWD
  local work=$root/$area/work/$target corpus=$root/$area/corpus/$target
  local artifacts=$root/$area/artifacts/$target log=$root/$area/logs/$target.log
  mkdir -p "$work" "$corpus" "$artifacts" "$root/$area/logs" "$root/fuzz/regressions/$target"
  # Outputs of the convert and edit targets go to memory, not to the disk.
  scratch=/tmp
  [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
  echo "fuzz: $target $* (log: $area/logs/$target.log)"
  local status=0
  (cd "$work" && rm -f fuzz-0.log &&
    TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      nice -n 19 "$root/out/fuzz/fuzz/fuzz_$target" -jobs=1 -workers=1 -timeout=120 \
      -report_slow_units=1 -rss_limit_mb=2048 -max_len="$(max_len "$target")" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$@" \
      "$corpus" "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target") >"$log" 2>&1 ||
    status=$?
  cat "$work/fuzz-0.log" >>"$log" 2>/dev/null || true
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|Done)' \
    "$log" | awk '!seen[$0]++' | sed "s/^/fuzz: $target: /" || true
  # The smoke run reports slow inputs but fails only on crashes, sanitizer reports and leaks:
  # on a loaded CI machine even a re-run alone can pass a second.
  if ! check_slow_units "$target" "$artifacts" && [ "$area" != out/fuzz/smoke ]; then status=1; fi
  if [ "$status" -ne 0 ] || ls "$artifacts"/{crash,leak,oom}-* >/dev/null 2>&1; then
    echo "fuzz: $target FOUND A FAILURE; see $area/logs/$target.log and $area/artifacts/$target/" >&2
    return 1
  fi
}

# libFuzzer measures an input's time on the wall clock, so on a busy machine a niced run
# can wait many seconds for the processor in the middle of an input. So the run itself stops
# only on a real hang (120 s); every input it records as slow (more than 1 s) or as a timeout
# is run again on its own, and only one that then takes more than a second counts as a
# timeout.
check_slow_units() {
  local target=$1 artifacts=$2 unit ms slow=0
  for unit in "$artifacts"/slow-unit-* "$artifacts"/timeout-*; do
    [ -f "$unit" ] || continue
    ms=$(TMPDIR=${scratch:-/tmp} "out/fuzz/fuzz/fuzz_$target" "$unit" 2>&1 |
      sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p')
    echo "fuzz: $target: $(basename "$unit") takes ${ms:-?} ms on its own"
    if [ -z "$ms" ] || [ "$ms" -gt 1000 ]; then slow=1; fi
  done
  return $slow
}

command=${1:-smoke}
# The smoke run keeps its corpora, logs and findings apart from the long runs, so CI can
# run while a campaign goes on.
area=out/fuzz/runs
[ "$command" = smoke ] && area=out/fuzz/smoke
case $command in
  smoke)
    build "${targets[@]}"
    for target in "${targets[@]}"; do
      run_target "$target" -max_total_time=10
    done
    ;;
  run)
    build "$2"
    run_target "$2" -max_total_time="$3"
    ;;
  runs)
    build "$2"
    run_target "$2" -runs="$3"
    ;;
  campaign)
    build "${targets[@]}"
    # All at once, each one job at the lowest priority: whatever time the machine can
    # spare is shared among them, and a campaign stopped early has figures for each.
    pids=()
    for target in bmp_load png_load; do run_target "$target" -runs=10000000 & pids+=($!); done
    for target in convert edit decode manifest; do run_target "$target" -runs=1000000 & pids+=($!); done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    exit $failed
    ;;
  *)
    echo "usage: scripts/fuzz.sh smoke | run TARGET SECONDS | runs TARGET COUNT | campaign" >&2
    exit 2
    ;;
esac

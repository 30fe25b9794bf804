#!/usr/bin/env bash
# The Windows build under wine, held to what the Linux build does:
#   tests/windows/wine-tests.sh LINUX-CLI WINDOWS-EXE GOLDEN-TEST
# - every golden case through the .exe (GOLDEN-TEST is the Linux build's test_golden, which
#   runs the .exe in pixmill-cli's place through tests/windows/wine-cli.sh);
# - every loader conformance file (BMP Suite, PngSuite) loaded and saved as PNG: the same
#   exit status, messages and bytes as the Linux build;
# - the safety rules: an output that is an input is refused (also under another spelling
#   of its name), a failed run leaves the old file and no temporary, `-o -` writes binary
#   to standard output (no CR added before LF);
# - Japanese file and folder names, and a path longer than Windows' 260 characters;
# - a batch run (its entries, messages and dependency file) as on Linux.
# Ends with "N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_cli=$(realpath "$1")
exe=$(realpath "$2")
golden_test=$(realpath "$3")

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 PIXMILL_WINDOWS_EXE=$exe
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The prefix is made once, by a run whose streams are none of ours: wine's own services,
# started with it, would otherwise hold a test's pipes open. The server stays until the
# end (persistent), so each run starts quickly.
echo "wine: making the prefix"
mkdir -p "$WINEPREFIX"
wineserver -p
wine "$exe" --version </dev/null >/dev/null 2>&1

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

# run_both NAME INPUT-FILE... -- ARGS...: runs ARGS with both builds, each in a folder of
# its own holding copies of the input files, and compares the exit status, standard
# output, standard error and every file the folders hold afterwards (names and bytes).
run_both() {
  local name=$1
  shift
  local inputs=()
  while [ "$1" != "--" ]; do
    inputs+=("$1")
    shift
  done
  shift
  local case_dir=$work/cases/$name
  mkdir -p "$case_dir/linux" "$case_dir/windows"
  local side
  for side in linux windows; do
    [ ${#inputs[@]} -eq 0 ] || cp -r "${inputs[@]}" "$case_dir/$side/"
  done
  local linux_status=0 windows_status=0
  (cd "$case_dir/linux" && "$linux_cli" "$@" >../linux.out 2>../linux.err) || linux_status=$?
  (cd "$case_dir/windows" && wine "$exe" "$@" >../windows.out 2>../windows.err) ||
    windows_status=$?
  local what=""
  [ "$linux_status" = "$windows_status" ] ||
    what+=" exit status $linux_status (Linux) against $windows_status (wine);"
  cmp -s "$case_dir/linux.out" "$case_dir/windows.out" || what+=" standard output differs;"
  # A batch on two workers reports its entries as they end, in either order.
  local order=(cat)
  [ "${UNORDERED_STDERR:-0}" = 1 ] && order=(sort)
  cmp -s <("${order[@]}" "$case_dir/linux.err") <("${order[@]}" "$case_dir/windows.err") ||
    what+=" standard error differs: $(head -c 300 "$case_dir/windows.err");"
  diff -r "$case_dir/linux" "$case_dir/windows" >/dev/null || what+=" the files differ;"
  if [ -n "$what" ]; then
    fail "$name:$what"
    return 1
  fi
  pass
}

echo "== golden cases through pixmill-cli.exe"
if PIXMILL_GOLDEN_CLI="$root/tests/windows/wine-cli.sh" "$golden_test" --gtest_brief=1 \
  --gtest_filter='Cli/*' >"$work/golden.log" 2>&1; then
  pass
  grep -E '^\[  PASSED' "$work/golden.log"
else
  cat "$work/golden.log"
  fail "golden cases"
fi

echo "== loader conformance files (export-png), two at a time"
export -f run_both pass fail
export linux_cli exe work
conformance() {  # FILE: its own case; prints P or F for the count
  local file=$1 name
  name=$(basename "$file")
  if run_both "conformance-$name" "$file" -- export-png "$name" -o out.png >&2; then
    echo P
  else
    echo F
  fi
}
export -f conformance
results=$(find "$root/tests/data/third_party" -type f \( -name '*.bmp' -o -name '*.png' \) |
  sort | xargs -P 2 -I{} bash -c 'conformance "$1"' _ {})
conformance_passed=$(grep -c P <<<"$results" || true)
conformance_failed=$(grep -c F <<<"$results" || true)
passed=$((passed + conformance_passed))
failed=$((failed + conformance_failed))
echo "conformance files: $conformance_passed the same as Linux, $conformance_failed not"

sample=$root/sample/sample.bmp
echo "== output = input refused"
run_both input-as-output "$sample" -- export-png sample.bmp -o sample.bmp || true
mkdir -p "$work/inputs/sub"
run_both input-as-output-png "$root/sample/sample.png" "$work/inputs/sub" -- \
  export-png sample.png -o ./sub/../sample.png || true
# Windows names are not case-sensitive: another spelling is the same file, refused.
mkdir -p "$work/case"
cp "$root/sample/sample.png" "$work/case/pic.png"
status=0
(cd "$work/case" && wine "$exe" export-png pic.png -o PIC.PNG >/dev/null 2>"$work/case.err") ||
  status=$?
if [ "$status" = 1 ] && grep -q 'it is an input file' "$work/case.err" &&
   cmp -s "$work/case/pic.png" "$root/sample/sample.png"; then
  pass
else
  fail "PIC.PNG for pic.png: status $status, $(cat "$work/case.err")"
fi

echo "== a failed run keeps the old file and leaves nothing behind"
printf 'BM not a picture' >"$work/inputs/broken.bmp"
printf 'the old file\n' >"$work/inputs/out.c"
run_both failed-run "$work/inputs/broken.bmp" "$work/inputs/out.c" -- \
  convert broken.bmp -f gba32768 -k c -o out.c || true
if [ "$(cat "$work/cases/failed-run/windows/out.c")" = "the old file" ] &&
   [ "$(ls -A "$work/cases/failed-run/windows" | wc -l)" = 2 ]; then
  pass
else
  fail "failed run: out.c or the folder changed: $(ls -A "$work/cases/failed-run/windows")"
fi

echo "== -o - writes binary to standard output"
run_both stdout-png "$sample" -- export-png sample.bmp -o - || true
run_both stdout-bin "$sample" -- convert sample.bmp -f gba32768 -k bin -o - || true
# The PNG signature holds CR LF and a lone LF: both must come through as they are.
if [ "$(head -c 8 "$work/cases/stdout-png/windows.out" | od -An -tx1 | tr -d ' \n')" = \
     "89504e470d0a1a0a" ]; then
  pass
else
  fail "the PNG on standard output does not start with the PNG signature"
fi

echo "== Japanese file and folder names, a path beyond 260 characters"
mkdir -p "$work/inputs/日本語"
cp "$sample" "$work/inputs/日本語/画像.bmp"
run_both japanese-names "$work/inputs/日本語" -- \
  convert 日本語/画像.bmp -f gba32768 -k c -o 日本語/出力データ.c || true
run_both japanese-side-files "$work/inputs/日本語" -- \
  convert 日本語/画像.bmp -f fc4 -k bin -o 日本語/パレット付き || true
long=$(printf 'folder-with-a-rather-long-name-%02d/' 1 2 3 4 5 6 7 8)
mkdir -p "$work/inputs/long/$long"
cp "$sample" "$work/inputs/long/$long/picture.bmp"
run_both long-path "$work/inputs/long/folder-with-a-rather-long-name-01" -- \
  export-png "${long}picture.bmp" -o "${long}picture.png" || true

echo "== batch: a manifest of two entries (one under Japanese names), its dependency file"
mkdir -p "$work/inputs/batch/日本語"
cp "$sample" "$work/inputs/batch/a.bmp"
cp "$sample" "$work/inputs/batch/日本語/画像.bmp"
printf '%s\n' '[defaults]' "format = 'gba32768'" '[[convert]]' "input = 'a.bmp'" \
  "output = 'a.c'" "kind = 'c'" '[[convert]]' "input = '日本語/画像.bmp'" \
  "output = '日本語/出力.bin'" "kind = 'bin'" >"$work/inputs/batch/gfx.toml"
UNORDERED_STDERR=1 run_both batch "$work/inputs/batch/a.bmp" "$work/inputs/batch/日本語" \
  "$work/inputs/batch/gfx.toml" -- batch gfx.toml -j 2 --depfile gfx.d || true
printf '%s\n' '[[convert]]' "input = 'missing.bmp'" "output = 'm.c'" "format = 'gba32768'" \
  "kind = 'c'" >"$work/inputs/batch-failing.toml"
run_both batch-failing "$work/inputs/batch-failing.toml" -- batch batch-failing.toml || true

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

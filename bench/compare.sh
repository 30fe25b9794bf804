#!/usr/bin/env bash
# Whole-process comparison of pixmill-cli with standard tools, printed as markdown tables:
#   - small pictures: whole-process time of the 32 x 16 sample and of a 256 x 240 picture
#     converted to fc4 C, gba16 BIN and mz2200-8 ASM against `xxd -i` of the same input
#     (hyperfine without a shell, 30 runs): what one process per sprite costs;
# and on 4096 x 4096 pictures:
#   - C source: every format's C kind against `xxd -i` writing a C array, in output bytes
#     per second;
#   - edits: dither8 and width-double against ImageMagick's -ordered-dither o2x2 and
#     -scale 200%x100%, whole runs and the edit alone (each run minus the same run without
#     the edit);
#   - peak memory (/usr/bin/time -v) of every kind of every format, against the input
#     file's size + the picture's block + 32 MiB;
#   - characters written once: gba16 and gb4 with --tiles flips --map against today's every
#     cell (--tiles all), whole runs, with the peak memory of the flips run.
# Each pair (or group of four for the edits) is timed in one hyperfine run, so that a busy
# machine slows both sides alike. Opt-in: scripts/test.sh does not run it. Then it runs
# bench/fit-compare.sh (fitting against pngquant and ImageMagick), bench/batch-compare.sh
# (500 small pictures: one batch against a process a picture) and bench/png-compare.sh when
# those scripts exist.
#
#   bench/compare.sh [BUILD_DIR]      BUILD_DIR defaults to out/release
#   PIXMILL_COMPARE_RUNS=N            timed runs per command (default 5)
#   PIXMILL_COMPARE_SMALL_RUNS=N      timed runs per command of the small pictures (default 30)
#   PIXMILL_COMPARE_SMALL_ONLY=1      only the small pictures
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-out/release}
runs=${PIXMILL_COMPARE_RUNS:-5}
small_runs=${PIXMILL_COMPARE_SMALL_RUNS:-30}
magick=/usr/bin/convert-im6.q16

for tool in hyperfine xxd /usr/bin/time "$magick" awk file; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing; run scripts/setup-deps.sh" >&2; exit 1; }
done
if [ ! -x "$build/pixmill-cli" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMILL_WERROR=ON \
    -DPIXMILL_GUI=OFF >/dev/null
fi
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
cli=$(realpath "$build/pixmill-cli")

# Inputs are kept between runs: making them takes ImageMagick longer than a comparison.
inputs="$build/compare-inputs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$inputs"
if [ ! -s "$inputs/tiles256.bmp" ]; then
  # The sample scaled up by whole pixels: the same 4-bit picture, 256 x 240 (a screen).
  "$magick" sample/sample.bmp -scale 800%x1500% -type Palette -compress none \
    BMP3:"$inputs/tiles256.bmp"
fi
if [ -z "${PIXMILL_COMPARE_SMALL_ONLY:-}" ] && [ ! -s "$inputs/in4.bmp" ]; then
  echo "compare: making the 4096 x 4096 input pictures" >&2
  # Crossed gradients with a checkerboard: every hue, fine detail and edges.
  "$magick" -size 4096x4096 gradient:red-blue \( -size 4096x4096 gradient:lime-black -rotate 90 \) \
    -compose exclusion -composite \( -size 4096x4096 pattern:checkerboard \) \
    -compose difference -composite -type TrueColor BMP3:"$inputs/in24.bmp"
  "$magick" "$inputs/in24.bmp" -crop 640x200+0+0 -type TrueColor BMP3:"$inputs/small24.bmp"
  "$magick" "$inputs/in24.bmp" -posterize 6 -type Palette -compress none BMP3:"$inputs/in8.bmp"
  "$magick" "$inputs/in24.bmp" -posterize 2 -type Palette -compress none BMP3:"$inputs/in4.bmp"
fi
if [ -z "${PIXMILL_COMPARE_SMALL_ONLY:-}" ] && [ ! -s "$inputs/tiled4.bmp" ]; then
  # The 256 x 240 screen repeated over 4096 x 4096: 262144 cells of at most 960 characters.
  "$magick" -size 4096x4096 tile:"$inputs/tiles256.bmp" -type Palette -compress none \
    BMP3:"$inputs/tiled4.bmp"
fi

size_of() { stat -c %s "$1"; }
# Total size of the files in a folder.
folder_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
# Median seconds of the command named $2 in hyperfine's CSV $1.
median() { awk -F, -v name="$2" 'NR > 1 && $1 == name { print $4 }' "$1"; }
timed() { hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$@" >/dev/null; }

# The input a format is converted from: 24 bits where it takes them, else 8, else 4.
input_for() {
  case "$1" in
    4) echo in4.bmp ;;
    "4 or 8") echo in8.bmp ;;
    *) echo in24.bmp ;;
  esac
}

echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average at the start:" \
  "$(cut -d' ' -f1-3 /proc/loadavg); $small_runs timed runs per command for the small pictures," \
  "$runs for the others (medians)."
echo

echo "### Small pictures: whole-process time against xxd -i"
echo
echo "Each conversion and \`xxd -i\` of the same input file, both writing a file, in one hyperfine"
echo "run without a shell ($small_runs runs after 5 warm-ups, medians); the loss check runs and its"
echo "warnings go to /dev/null."
echo
echo "| picture | format | kind | pixmill-cli ms | xxd -i ms | ratio |"
echo "|---|---|---|---:|---:|---:|"
for picture in sample/sample.bmp "$inputs/tiles256.bmp"; do
  size=$(file -b "$picture" | grep -oE '[0-9]+ x -?[0-9]+' | head -1 | tr -d -)
  for target in "fc4 c .c" "gba16 bin .bin" "mz2200-8 asm .asm"; do
    read -r format kind extension <<<"$target"
    rm -rf "$work/s" && mkdir "$work/s"
    hyperfine -N --style none --warmup 5 --runs "$small_runs" --export-csv "$work/s.csv" \
      -n pixmill "$cli convert $picture -f $format -k $kind -o $work/s/out$extension" \
      -n xxd "xxd -i $picture $work/s/xxd.c" >/dev/null
    awk -v p="$size" -v f="$format" -v k="$kind" -v t="$(median "$work/s.csv" pixmill)" \
      -v xt="$(median "$work/s.csv" xxd)" 'BEGIN {
        printf "| %s | %s | %s | %.2f | %.2f | %.2f |\n", p, f, k, t * 1e3, xt * 1e3, t / xt }'
  done
done
echo
[ -n "${PIXMILL_COMPARE_SMALL_ONLY:-}" ] && exit 0

echo "### C source: output bytes per second against xxd -i"
echo
echo "| format | input | output MB | pixmill-cli MB/s | xxd -i MB/s | ratio |"
echo "|---|---|---:|---:|---:|---:|"
# xxd reads the 4-bit input (its rate per output byte does not depend on the input).
xxd_bytes=$(xxd -i "$inputs/in4.bmp" | wc -c)
while IFS=$'\t' read -r index name kinds _ depths _; do
  case ",$kinds," in *,C,*) ;; *) continue ;; esac
  input=$(input_for "$depths")
  rm -rf "$work/c" && mkdir "$work/c"
  timed "$work/c.csv" \
    -n pixmill "$cli convert $inputs/$input -f $index -k c -o $work/c/out.c --quiet --force" \
    -n xxd "xxd -i $inputs/in4.bmp > $work/xxd.c"
  bytes=$(folder_bytes "$work/c")
  awk -v f="$name" -v i="$input" -v b="$bytes" -v xb="$xxd_bytes" \
    -v t="$(median "$work/c.csv" pixmill)" -v xt="$(median "$work/c.csv" xxd)" 'BEGIN {
      p = b / t / 1e6; x = xb / xt / 1e6
      printf "| %s | %s | %.1f | %.0f | %.0f | %.2f |\n", f, i, b / 1e6, p, x, p / x }'
done < <("$cli" formats --tsv)
echo

echo "### Edits against ImageMagick"
echo
echo "pixmill-cli converts the edited picture to GBA 32768-colour binary data on standard output"
echo "(sent to /dev/null); ImageMagick writes to its null: output. 'edit alone' is each run minus"
echo "the same run without the edit."
echo
echo "| edit | pixmill-cli s | ImageMagick s | ratio | pixmill edit alone s | ImageMagick edit alone s | ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for pair in "dither8|-ordered-dither o2x2" "width-double|-scale 200%x100%"; do
  edit=${pair%%|*}
  operation=${pair#*|}
  base="$cli convert $inputs/in24.bmp -f gba32768 -k bin -o - --quiet"
  timed "$work/e.csv" \
    -n pm-base "$base > /dev/null" -n pm-edit "$base --edit $edit > /dev/null" \
    -n im-base "$magick $inputs/in24.bmp null:" -n im-edit "$magick $inputs/in24.bmp $operation null:"
  awk -v e="$edit" -v pb="$(median "$work/e.csv" pm-base)" -v pe="$(median "$work/e.csv" pm-edit)" \
    -v ib="$(median "$work/e.csv" im-base)" -v ie="$(median "$work/e.csv" im-edit)" 'BEGIN {
      printf "| %s | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n",
        e, pe, ie, pe / ie, pe - pb, ie - ib, (pe - pb) / (ie - ib) }'
done
echo

echo "### Peak memory of each conversion"
echo
echo "Limit: input file + picture block (the same size for these uncompressed BMP files) + 32 MiB."
echo "Kinds a 4096 x 4096 picture cannot take (BASIC line numbers, MZT size field) use 640 x 200."
echo
echo "| format | kind | input | peak MiB | limit MiB | within |"
echo "|---|---|---|---:|---:|---|"
while IFS=$'\t' read -r index name kinds extensions depths _; do
  IFS=, read -r -a kind_list <<<"$kinds"
  IFS=, read -r -a extension_list <<<"$extensions"
  for k in "${!kind_list[@]}"; do
    kind=${kind_list[$k]}
    input=$(input_for "$depths")
    for try in "$input" small24.bmp; do
      rm -rf "$work/m" && mkdir "$work/m"
      if /usr/bin/time -v -o "$work/time.txt" "$cli" convert "$inputs/$try" -f "$index" -k "$kind" \
        -o "$work/m/out${extension_list[$k]}" --quiet --force 2>/dev/null; then
        break
      fi
    done
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    file=$(size_of "$inputs/$try")
    awk -v f="$name" -v k="$kind" -v i="$try" -v p="$peak" -v s="$file" 'BEGIN {
      peak = p / 1024; limit = (2 * s) / 1048576 + 32
      printf "| %s | %s | %s | %.1f | %.1f | %s |\n", f, k, i, peak, limit, peak <= limit ? "yes" : "NO" }'
  done
done < <("$cli" formats --tsv)
echo

echo "### Characters written once"
echo
echo "The 256 x 240 screen repeated over 4096 x 4096 (262144 cells): every cell as a character"
echo "(--tiles all, as always) against repeats and mirror images left out with their map"
echo "(--tiles flips --map), whole runs. Limit: flips within 1.3 x all."
echo
echo "| format | kind | all s | flips s | ratio | within | flips peak MiB | limit MiB |"
echo "|---|---|---:|---:|---:|---|---:|---:|"
for format in gba16 gb4; do
  for kind in bin c; do
    rm -rf "$work/t" && mkdir "$work/t"
    base="$cli convert $inputs/tiled4.bmp -f $format -k $kind --quiet"
    timed "$work/t.csv" -n all "$base -o $work/t/all.$kind" \
      -n flips "$base -o $work/t/flips.$kind --tiles flips --map $work/t/map.$kind"
    /usr/bin/time -v -o "$work/time.txt" $base -o "$work/t/flips.$kind" --tiles flips \
      --map "$work/t/map.$kind"
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    awk -v f="$format" -v k="$kind" -v a="$(median "$work/t.csv" all)" \
      -v t="$(median "$work/t.csv" flips)" -v p="$peak" -v s="$(size_of "$inputs/tiled4.bmp")" 'BEGIN {
      r = t / a; limit = (2 * s) / 1048576 + 32
      printf "| %s | %s | %.3f | %.3f | %.2f | %s | %.1f | %.1f |\n", f, k, a, t, r,
        r <= 1.3 ? "yes" : "NO", p / 1024, limit }'
  done
done
echo

if [ -x bench/fit-compare.sh ]; then
  bench/fit-compare.sh "$build"
  echo
fi
if [ -x bench/batch-compare.sh ]; then
  bench/batch-compare.sh "$build"
fi
if [ -x bench/png-compare.sh ]; then
  bench/png-compare.sh
else
  echo "(bench/png-compare.sh is not there: no PNG comparison)"
fi

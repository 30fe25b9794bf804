#!/usr/bin/env bash
# Whole-process fitting against pngquant and ImageMagick, printed as markdown tables:
# `pixmill-cli export-png IN --fit F` (F: gb4, gba16 or gba256 for 4, 16 and 256 colours;
# its default dithering, floyd for gba256 ... see below), `pngquant N` (its default
# Floyd-Steinberg) and ImageMagick's `-colors N` with `-dither None` and with
# `-dither FloydSteinberg`, each writing a PNG, on 256 x 240, 640 x 400 and 4096 x 4096
# pictures (ImageMagick's plasma fractal, seeded, so every run has the same inputs).
# Medians of wall time and of CPU time (user + system), which a busy machine disturbs less;
# then the fit's peak memory against the picture's block + 32 MiB. The outside programs are
# only run, never linked. Opt-in: bench/compare.sh runs it at its end.
#
#   bench/fit-compare.sh [BUILD_DIR]     BUILD_DIR defaults to out/release
#   PIXMILL_FIT_COMPARE_RUNS=N           timed runs per command (default 5; 1 for 4096 x 4096)
#   PIXMILL_FIT_COMPARE_SMALL_ONLY=1     only 256 x 240 and 640 x 400
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-out/release}
runs=${PIXMILL_FIT_COMPARE_RUNS:-5}
magick=/usr/bin/convert-im6.q16
for tool in hyperfine pngquant /usr/bin/time "$magick" awk; do
  command -v "$tool" >/dev/null || { echo "fit-compare: $tool is missing; run scripts/setup-deps.sh" >&2; exit 1; }
done
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
cli=$(realpath "$build/pixmill-cli")
inputs="$build/compare-inputs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$inputs"
sizes="256x240 640x400"
[ -z "${PIXMILL_FIT_COMPARE_SMALL_ONLY:-}" ] && sizes+=" 4096x4096"
for size in $sizes; do
  [ -s "$inputs/plasma$size.png" ] ||
    "$magick" -seed 7 -size "$size" plasma:fractal -blur 0x1 -depth 8 PNG24:"$inputs/plasma$size.png"
done

# Milliseconds of the command named $2 in hyperfine's CSV $1: the median wall time, and the
# mean user + system time.
wall_ms() { awk -F, -v n="$2" 'NR > 1 && $1 == n { printf "%.0f", $4 * 1000 }' "$1"; }
cpu_ms() { awk -F, -v n="$2" 'NR > 1 && $1 == n { printf "%.0f", ($5 + $6) * 1000 }' "$1"; }

echo "### Fitting against pngquant and ImageMagick"
echo
echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Milliseconds: median wall time / mean CPU time (user + system) of $runs runs (4096 x 4096: 1 run)."
echo
echo "| picture | colours | pixmill-cli | pngquant | IM -dither None | IM FloydSteinberg | CPU vs pngquant |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for size in $sizes; do
  in="$inputs/plasma$size.png"
  n=$runs
  [ "$size" = 4096x4096 ] && n=1
  for colors in 4 16 256; do
    case $colors in 4) format=gb4 ;; 16) format=gba16 ;; *) format=gba256 ;; esac
    csv="$work/$size-$colors.csv"
    hyperfine --style none -N --warmup $((n > 1 ? 1 : 0)) --runs "$n" --export-csv "$csv" \
      -n pixmill "$cli export-png $in --fit $format -o $work/p.png" \
      -n pngquant "pngquant $colors --force --output $work/q.png $in" \
      -n im "$magick $in -dither None -colors $colors PNG:$work/m.png" \
      -n imfs "$magick $in -dither FloydSteinberg -colors $colors PNG:$work/f.png" >/dev/null
    cells=""
    for name in pixmill pngquant im imfs; do
      cells+=" $(wall_ms "$csv" $name) / $(cpu_ms "$csv" $name) |"
    done
    ratio=$(awk -v a="$(cpu_ms "$csv" pixmill)" -v b="$(cpu_ms "$csv" pngquant)" 'BEGIN { printf "%.2f", a / b }')
    echo "| $size | $colors |$cells $ratio |"
  done
done
echo
echo "Peak memory of \`export-png --fit gba256\` (/usr/bin/time), against the picture's 24-bit block + 32 MiB:"
echo
echo "| picture | peak MiB | limit MiB | within |"
echo "|---|---:|---:|---|"
for size in $sizes; do
  in="$inputs/plasma$size.png"
  /usr/bin/time -f %M -o "$work/mem" "$cli" export-png "$in" --fit gba256 -o "$work/p.png"
  w=${size%x*}
  h=${size#*x}
  awk -v kb="$(cat "$work/mem")" -v w="$w" -v h="$h" -v s="$size" 'BEGIN {
    peak = kb / 1024; limit = (int((w * 3 + 3) / 4) * 4 * h) / 1048576 + 32
    printf "| %s | %.1f | %.1f | %s |\n", s, peak, limit, peak <= limit ? "yes" : "no" }'
done

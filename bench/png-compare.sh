#!/usr/bin/env bash
# Whole-process PNG comparison: pixmill-cli against ImageMagick and a bare libpng program.
#
#   bench/png-compare.sh [BUILD_DIR]        (default: out/release, configured if missing)
#
# Saving: `pixmill-cli export-png` at each --png-level against ImageMagick writing the same
# 8-bit RGBA PNG at level 9, on a noisy and a graphic picture (flat areas, few colours); the
# table gives the time ratio, the file size ratio, and checks that both files hold the same
# pixels.
# Loading: `pixmill-cli convert` of a noisy RGBA PNG to the direct-colour binary formats
# against bench/reference/png2rgb.c (libpng alone, decoding to RGB and writing it) and against
# ImageMagick decoding to raw RGB. Times are hyperfine means; peak memory comes from
# /usr/bin/time, which also gives the processor time of one run of each saving command.
# Settings: RUNS (hyperfine runs, default 3), SIDE (picture side, 4096),
# SAVE_ONLY (1: the saving pairs alone),
# PNG_COMPARE_DIR (work folder, default BUILD_DIR/png-compare; the inputs are kept there and
# made again only when missing).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/out/release}")
work=${PNG_COMPARE_DIR:-$build/png-compare}
runs=${RUNS:-3}
side=${SIDE:-4096}
magick=/usr/bin/convert-im6.q16
load_formats=(7 10 11 15 16 17)

for tool in hyperfine "$magick" /usr/bin/time cc pkg-config cmake; do
  command -v "$tool" >/dev/null || {
    echo "png-compare: $tool is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  }
done

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMILL_GUI=OFF \
    >/dev/null
fi
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
cli=$build/pixmill-cli
mkdir -p "$work"
cd "$work"

# The bare libpng program is built here, not by the project's build.
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o png2rgb "$root/bench/reference/png2rgb.c" $(pkg-config --cflags --libs libpng)

make_inputs() {
  [ -f noisy.bmp ] || "$magick" -size "${side}x$side" xc: +noise Random -type TrueColor BMP3:noisy.bmp
  # A sprite sheet: a small picture of a few flat colours, enlarged and tiled.
  [ -f graphic.bmp ] || "$magick" -size 96x96 plasma:fractal -seed 7 -colors 12 -scale 400% \
    -write mpr:tile +delete -size "${side}x$side" tile:mpr:tile -type TrueColor BMP3:graphic.bmp
  # Grey noise with an alpha that falls from top to bottom: every pixel partly transparent.
  [ -f noisy-rgba.png ] || "$magick" -size "${side}x$side" xc:gray50 +noise Gaussian \
    \( -size "${side}x$side" gradient: \) -alpha off -compose CopyOpacity -composite \
    -define png:compression-level=6 PNG32:noisy-rgba.png
}

# Mean wall time in seconds of each command, in order, from one hyperfine run of them all.
mean_times() {
  hyperfine --style none --runs "$runs" --warmup 1 --export-csv times.csv "$@" >/dev/null
  tail -n +2 times.csv | cut -d, -f2 | xargs printf '%.3f\n'
}

# Peak resident memory in MiB of one run of a command.
peak_mib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ { printf "%.0f", $2 / 1024 }'
}

# Peak resident memory in MiB and processor time (user + system) in seconds of one run of a
# command. On a busy machine processor time moves far less than wall time.
peak_and_cpu() {
  /usr/bin/time -f '%M %U %S' "$@" 2>&1 >/dev/null | tail -n 1 |
    awk '{ printf "%.0f %.2f\n", $1 / 1024, $2 + $3 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

same_pixels() {
  cmp -s <("$magick" "$1" -depth 8 rgba:-) <("$magick" "$2" -depth 8 rgba:-) && echo yes || echo NO
}

rows=()
add_row() { rows+=("$(printf '%-26s %8s %8s %7s %7s %9s %s' "$@")"); }

# save_case NAME LEVEL TIME_TARGET SIZE_TARGET: export-png at --png-level LEVEL against
# ImageMagick at level 9.
save_case() {
  local name=$1 level=$2 time_target=$3 size_target=$4
  local ours=("$cli" export-png "$name.bmp" --png-level "$level" -o "$name.$level.pixmill.png")
  local theirs=("$magick" "$name.bmp" -define png:compression-level=9 -define png:color-type=6
    "$name.im.png")
  local times
  mapfile -t times < <(mean_times "${ours[*]}" "${theirs[*]}")
  local size_ratio ours_run theirs_run
  size_ratio=$(ratio "$(stat -c %s "$name.$level.pixmill.png")" "$(stat -c %s "$name.im.png")")
  read -ra ours_run < <(peak_and_cpu "${ours[@]}")
  read -ra theirs_run < <(peak_and_cpu "${theirs[@]}")
  add_row "save $name $level vs IM" "${times[0]}" "${times[1]}" \
    "$(ratio "${times[0]}" "${times[1]}")" "<=$time_target" \
    "${ours_run[0]}/${theirs_run[0]}" \
    "size x$size_ratio (<=$size_target), cpu ${ours_run[1]}/${theirs_run[1]} s x$(ratio "${ours_run[1]}" "${theirs_run[1]}"), same pixels: $(same_pixels "$name.$level.pixmill.png" "$name.im.png")"
}

load_case() {
  local format=$1
  local ours=("$cli" convert noisy-rgba.png -f "$format" -k bin -o "load-$format.bin")
  local bare=("$work/png2rgb" noisy-rgba.png bare.rgb)
  local theirs=("$magick" noisy-rgba.png -depth 8 rgb:im.rgb)
  local times
  mapfile -t times < <(mean_times "${ours[*]}" "${bare[*]}" "${theirs[*]}")
  local peak_ours
  peak_ours=$(peak_mib "${ours[@]}")
  add_row "load f$format vs bare" "${times[0]}" "${times[1]}" \
    "$(ratio "${times[0]}" "${times[1]}")" "<=1.00" "$peak_ours/$(peak_mib "${bare[@]}")" ""
  add_row "load f$format vs IM" "${times[0]}" "${times[2]}" \
    "$(ratio "${times[0]}" "${times[2]}")" "<=0.75" "$peak_ours/$(peak_mib "${theirs[@]}")" ""
}

make_inputs
echo "png-compare: ${side}x$side, $runs runs each, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in noisy graphic; do
  save_case "$name" fast 0.25 1.05
  save_case "$name" default 0.25 1.00
  save_case "$name" best 1.00 0.95
done
if [ "${SAVE_ONLY:-0}" != 1 ]; then
  for format in "${load_formats[@]}"; do
    load_case "$format"
  done
fi

printf '%-26s %8s %8s %7s %7s %9s %s\n' "pair" "ours s" "other s" "ratio" "target" "peak MiB" ""
printf '%s\n' "${rows[@]}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

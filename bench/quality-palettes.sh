#!/usr/bin/env bash
# The palettes alone, without dithering: for each picture of bench/quality-pictures.sh and
# each colour count, pixmill's fit (export-png --fit F --dither none) and pngquant's
# (--nofs), scored by bench/quality/palette-error.cpp: the mean and root mean square Oklab
# distance (x 100) of the original's pixels to the nearest colour the result holds. Lower
# is better; the dithering is left out, so the figures tell the palette choice apart.
# `pngquant-grid` is pngquant's result with each colour put on the BGR555 grid, the grid
# every gb4, gba16 and gba256 palette lies on.
#
#   bench/quality-palettes.sh [BUILD_DIR]     BUILD_DIR defaults to out/release
#
# Settings: QUALITY_ONLY (a regex: only pictures whose name matches), QUALITY_COUNTS (the
# colour counts, default "4 16 256"; 4 is fitted as gb4, 16 as gba16, 256 as gba256),
# QUALITY_LIST=1 prints each palette as well, QUALITY_PICTURES as in bench/quality.sh.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/out/release}")
work=$build/quality-palettes
only=${QUALITY_ONLY:-.}
counts=${QUALITY_COUNTS:-4 16 256}
list=()
[ -z "${QUALITY_LIST:-}" ] || list=(--list)

for tool in pngquant c++ pkg-config; do
  command -v "$tool" >/dev/null || {
    echo "quality-palettes: $tool is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  }
done
pictures=$("$root/bench/quality-pictures.sh" "${QUALITY_PICTURES:-$root/out/quality/pictures}")
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
mkdir -p "$work"
# shellcheck disable=SC2046 # pkg-config gives several words
c++ -O2 -std=c++20 -Wall -Wextra -o "$work/palette-error" "$root/bench/quality/palette-error.cpp" \
  $(pkg-config --cflags --libs libpng)

format_of() {
  case $1 in
    4) echo gb4 ;;
    16) echo gba16 ;;
    256) echo gba256 ;;
  esac
}

printf 'picture\tcolours\ttool\tresult\n'
for picture in $(find "$pictures" -name '*.png' -printf '%f\n' | sed 's/\.png$//' | sort); do
  [[ $picture =~ $only ]] || continue
  in=$pictures/$picture.png
  for colours in $counts; do
    out=$work/$picture-$colours
    "$build/pixmill-cli" export-png "$in" --fit "$(format_of "$colours")" --dither none \
      -o "$out-pixmill.png"
    pngquant --force --nofs --output "$out-pngquant.png" "$colours" "$in"
    # pngquant's palette put on the BGR555 grid, as any gb4, gba16 or gba256 palette is.
    "$build/pixmill-cli" export-png "$out-pngquant.png" --fit gba32768 --dither none \
      -o "$out-pngquant-grid.png"
    for tool in pixmill pngquant pngquant-grid; do
      printf '%s\t%s\t%s\t' "$picture" "$colours" "$tool"
      "$work/palette-error" "$in" "$out-$tool.png" "${list[@]}"
    done
  done
done

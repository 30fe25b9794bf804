#!/usr/bin/env bash
# Colour-fitting quality: fits each picture of bench/quality-pictures.sh to 4, 16 and 256
# colours with pixmill-cli (export-png --fit), pngquant and ImageMagick, and scores every
# result against the original with butteraugli (a distance: lower is better) and an SSIM in
# linear light (bench/quality/ssim-linear.cpp: higher is better). Prints markdown tables and
# the verdicts that docs/quality.md quotes.
#
#   bench/quality.sh [BUILD_DIR]       BUILD_DIR defaults to out/release
#
# Settings: QUALITY_DIR (work folder, default BUILD_DIR/quality), QUALITY_PICTURES (cache of
# the pictures, default out/quality/pictures), QUALITY_ONLY (a regex: only pictures whose
# name matches). The outputs stay in QUALITY_DIR/out to be looked at; QUALITY_DIR/scores.tsv
# holds every score.
#
# What runs, for each picture and colour count N:
#   pixmill   pixmill-cli export-png PIC --fit F [--dither floyd] -o OUT.png, for the
#             formats F of that count (4: fc4 gb4 ws4; 16: gba16; 256: gba256), once with the
#             format's own dither and once with --dither floyd
#   pngquant  pngquant N (its defaults: Floyd-Steinberg dithering)
#   im        convert PIC -colors N (ImageMagick 6's default dither, Riemersma)
#   im-fs     convert PIC -dither FloydSteinberg -colors N
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/out/release}")
work=${QUALITY_DIR:-$build/quality}
only=${QUALITY_ONLY:-.}
magick=/usr/bin/convert-im6.q16

for tool in "$magick" pngquant butteraugli c++ pkg-config python3; do
  command -v "$tool" >/dev/null || {
    echo "quality: $tool is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
  }
done

pictures=$("$root/bench/quality-pictures.sh" "${QUALITY_PICTURES:-$root/out/quality/pictures}")
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXMILL_GUI=OFF \
    >/dev/null
fi
cmake --build "$build" -j2 --target pixmill-cli >/dev/null
cli=$build/pixmill-cli
have_fit=1
"$cli" export-png --help 2>&1 | grep -q -- '--fit' || {
  have_fit=0
  echo "quality: this pixmill-cli has no --fit; only the other tools are scored" >&2
}

mkdir -p "$work/out"
# shellcheck disable=SC2046 # pkg-config gives several words
c++ -O2 -std=c++20 -Wall -Wextra -o "$work/ssim-linear" "$root/bench/quality/ssim-linear.cpp" \
  $(pkg-config --cflags --libs libpng)

# The scorer's own check: a picture against itself scores 1 and 0.
first=$(find "$pictures" -name '*.png' | sort | head -n 1)
[ "$("$work/ssim-linear" "$first" "$first")" = 1.000000 ] || {
  echo "quality: ssim-linear does not give 1 for a picture against itself" >&2
  exit 1
}

scores=$work/scores.tsv
printf 'picture\tcolours\ttarget\ttool\tbutteraugli\tssim\n' >"$scores"

# score PICTURE COLOURS TARGET TOOL OUTPUT: appends one line to the scores.
score() {
  local original=$pictures/$1.png distance ssim
  distance=$(butteraugli "$original" "$5")
  ssim=$("$work/ssim-linear" "$original" "$5")
  printf '%s\t%s\t%s\t%s\t%.4f\t%s\n' "$1" "$2" "$3" "$4" "$distance" "$ssim" >>"$scores"
}

# The other tools: their result does not depend on the target format.
others() {
  local name=$1 colours=$2 in=$pictures/$1.png out=$work/out/$1-$2
  pngquant --force --output "$out-pngquant.png" "$colours" "$in"
  "$magick" "$in" -colors "$colours" "PNG24:$out-im.png"
  "$magick" "$in" -dither FloydSteinberg -colors "$colours" "PNG24:$out-im-fs.png"
  for tool in pngquant im im-fs; do
    score "$name" "$colours" - "$tool" "$out-$tool.png"
  done
}

ours() {
  local name=$1 colours=$2 format=$3 in=$pictures/$1.png out=$work/out/$1-$3
  "$cli" export-png "$in" --fit "$format" -o "$out-pixmill.png"
  "$cli" export-png "$in" --fit "$format" --dither floyd -o "$out-pixmill-floyd.png"
  score "$name" "$colours" "$format" pixmill "$out-pixmill.png"
  score "$name" "$colours" "$format" pixmill-floyd "$out-pixmill-floyd.png"
}

# The pixmill formats fitted at each colour count.
formats_of() {
  case $1 in
    4) echo fc4 gb4 ws4 ;;
    16) echo gba16 ;;
    256) echo gba256 ;;
  esac
}

for picture in $(find "$pictures" -name '*.png' -printf '%f\n' | sed 's/\.png$//' | sort); do
  [[ $picture =~ $only ]] || continue
  echo "quality: $picture" >&2
  for colours in 4 16 256; do
    others "$picture" "$colours"
    [ "$have_fit" = 1 ] || continue
    for format in $(formats_of "$colours"); do
      ours "$picture" "$colours" "$format"
    done
  done
done

python3 "$root/bench/quality/report.py" "$scores"

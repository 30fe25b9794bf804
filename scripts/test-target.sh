#!/usr/bin/env bash
# The proof on emulated consoles: for each case below a random picture is converted to C,
# built into a GBA or Game Boy Color program of our own (tests/target), run in the mGBA core,
# and the screen is compared pixel for pixel with what pixmill-cli says the target shows
# (the decode of the same files), over the part of the picture that the screen shows.
#
# Needs arm-none-eabi-gcc, sdcc and libmgba-dev (scripts/setup-deps.sh installs them).
# PIXMILL_BUILD names the build folder (default out/release, configured when missing). Failed
# cases keep their files in a folder named at the end. Prints "N passed, M failed" and fails
# when M is not 0.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD/tests/target
build=${PIXMILL_BUILD:-out/release}
[ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null || exit 1
cmake --build "$build" --target pixmill-cli pixmill-target >/dev/null || exit 1
cli=$PWD/$build/pixmill-cli
check=$PWD/$build/tests/pixmill-target
work=$(mktemp -d)

# name console format depth width height characters seed header bank changed
# - characters: how many different 8 x 8 characters the random picture is made of, each cell
#   one of them as it is or mirrored
# - header: the cartridge header, gba, or for the Game Boy Color gbc (CGB flag 0x80) or
#   gbc-only (0xC0)
# - bank: the palette bank (gba16) or palette (gb4) the map names and the program loads the
#   colours into
# - changed: "-", or X,Y: the reference is the decode of the same picture with that pixel
#   changed, and the case passes when exactly that one pixel differs on the screen (the check
#   sees a single wrong pixel)
cases=(
  "gba16_screen        gba gba16    4 240 160   8 1  gba 0 -"
  "gba16_small_bank5   gba gba16    4 136  96   5 2  gba 5 -"
  "gba16_large         gba gba16    4 256 176  12 3  gba 0 -"
  "gba16_from8bit      gba gba16    8 240 160  10 4  gba 0 -"
  "gba256_screen       gba gba256   8 240 160  16 5  gba 0 -"
  "gba256_from4bit     gba gba256   4 200 120   6 6  gba 0 -"
  "gba256_large        gba gba256   8 256 168  20 7  gba 0 -"
  "gba32768_screen     gba gba32768 24 240 160 12 8  gba 0 -"
  "gba32768_small      gba gba32768 24 101  67  4 9  gba 0 -"
  "gba32768_large      gba gba32768 24 300 200 30 10 gba 0 -"
  "gba32768_from8bit   gba gba32768 8 240 160  10 11 gba 0 -"
  "gb4_screen          gbc gb4      4 160 144   8 12 gbc 0 -"
  "gb4_small_palette3  gbc gb4      4  96  64   3 13 gbc 3 -"
  "gb4_large           gbc gb4      4 176 152  12 14 gbc 0 -"
  "gb4_odd_cgb_only    gbc gb4      4 170 150   6 15 gbc-only 0 -"
  "gba16_one_pixel     gba gba16    4 240 160   8 16 gba 0 239,159"
  "gba32768_one_pixel  gba gba32768 24 120 80   8 17 gba 0 7,9"
  "gb4_one_pixel       gbc gb4      4 160 144   8 18 gbc 0 80,72"
)

# build_gba DIR FORMAT WIDTH HEIGHT BANK: DIR/picture.c becomes DIR/program.rom
build_gba() {
  local bits=${2#gba}
  arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c11 -Wall -Wextra -Werror \
    -ffreestanding -fno-builtin -fno-tree-loop-distribute-patterns -nostdlib -nostartfiles \
    -I"$1" -DPIC_FORMAT="$bits" -DPIC_W="$3" -DPIC_H="$4" -DPIC_MAP=0 -DPIC_BANK="$5" \
    -T "$source_dir/gba/gba.ld" "$source_dir/gba/crt0.s" "$source_dir/gba/main.c" -lgcc \
    -o "$1/program.elf" &&
    arm-none-eabi-objcopy -O binary "$1/program.elf" "$1/program.rom"
}

# build_gbc DIR WIDTH HEIGHT BANK: DIR/picture.c becomes DIR/program.rom
build_gbc() {
  sdasgb -o "$1/crt0.rel" "$source_dir/gbc/crt0.s" &&
    sdcc -msm83 --std-c11 --Werror -c -I"$1" -DPIC_W="$2" -DPIC_H="$3" -DPIC_MAP=0 -DPIC_BANK="$4" \
      "$source_dir/gbc/main.c" \
      -o "$1/main.rel" &&
    sdcc -msm83 --no-std-crt0 --code-loc 0x200 --data-loc 0xC000 "$1/crt0.rel" "$1/main.rel" \
      -o "$1/program.ihx" &&
    makebin "$1/program.ihx" "$1/program.rom"
}

# convert_and_decode DIR PICTURE FORMAT WIDTH OUTPUT: the C file and what pixmill-cli says
# the target shows of it
convert_and_decode() {
  # the random colours need not be the target's: the loss warning is expected
  "$cli" convert "$2" -f "$3" -k c -o "$1/picture.c" --name Pic --quiet --force &&
    "$cli" decode "$1/picture.c" -f "$3" -k c --width "$4" -o "$5"
}

# run_case NAME CONSOLE FORMAT DEPTH WIDTH HEIGHT CHARACTERS SEED HEADER BANK CHANGED
run_case() {
  local dir=$work/$1 console=$2 format=$3 width=$5 height=$6 bank=${10} changed=${11}
  mkdir -p "$dir"
  local picture=("$check" picture "$4" "$width" "$height" "$7" "$8")
  if [ "$changed" != - ]; then
    "${picture[@]}" "$dir/changed.bmp" "$changed" &&
      convert_and_decode "$dir" "$dir/changed.bmp" "$format" "$width" "$dir/reference.png" ||
      return 1
  fi
  "${picture[@]}" "$dir/picture.bmp" || return 1
  local reference=reference.png
  [ "$changed" = - ] || reference=unused.png
  convert_and_decode "$dir" "$dir/picture.bmp" "$format" "$width" "$dir/$reference" || return 1
  if [ "$console" = gba ]; then
    build_gba "$dir" "$format" "$width" "$height" "$bank" || return 1
  else
    build_gbc "$dir" "$width" "$height" "$bank" || return 1
  fi
  "$check" header "$9" "$dir/program.rom" || return 1
  # the part of the picture the data covers: whole characters, or every pixel of a bitmap
  local shown_w=$((width / 8 * 8)) shown_h=$((height / 8 * 8))
  [ "$format" = gba32768 ] && shown_w=$width shown_h=$height
  "$check" run "$console" "$dir/program.rom" "$dir/reference.png" "$shown_w" "$shown_h" \
    "$dir/screen.png" 2>&1 |
    tee "$dir/run.log"
  local status=${PIPESTATUS[0]}
  [ "$changed" = - ] && return "$status"
  local x=${changed%,*} y=${changed#*,}
  [ "$status" -eq 1 ] && grep -q "($x, $y) shows" "$dir/run.log" &&
    grep -q ": 1 of [0-9]* pixels differ" "$dir/run.log"
}

passed=0
failed=0
for line in "${cases[@]}"; do
  read -r -a fields <<<"$line"
  if run_case "${fields[@]}" >"$work/${fields[0]}.log" 2>&1; then
    passed=$((passed + 1))
    rm -rf "${work:?}/${fields[0]}" "$work/${fields[0]}.log"
    echo "ok      ${fields[0]}"
  else
    failed=$((failed + 1))
    echo "FAILED  ${fields[0]}"
    sed 's/^/        /' "$work/${fields[0]}.log"
  fi
done
if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
else
  echo "the failed cases' files: $work"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The proof on emulated consoles: for each case below a random picture is converted to C,
# built into a GBA or Game Boy Color program of our own (tests/target), run in the mGBA core,
# and the screen is compared pixel for pixel with what pixmill-cli says the target shows
# (convert --preview), over the part of the picture that the screen shows.
#
# Needs arm-none-eabi-gcc, sdcc and libmgba-dev (scripts/setup-deps.sh installs them).
# PIXMILL_BUILD names the build folder (default out/release, configured when missing). Failed
# cases keep their files in a folder named at the end. Prints "N passed, M failed" and fails
# when M is not 0 (", K skipped" follows: the map cases skip with a pixmill-cli without --tiles).
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD/tests/target
build=${PIXMILL_BUILD:-out/release}
[ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null || exit 1
cmake --build "$build" --target pixmill-cli pixmill-target >/dev/null || exit 1
cli=$PWD/$build/pixmill-cli
check=$PWD/$build/tests/pixmill-target
work=$(mktemp -d)

# name console format depth width height characters seed tiles header bank changed
# - characters: how many different 8 x 8 characters the random picture is made of, each cell
#   one of them as it is or mirrored
# - tiles: "own": every character written, and the program's own map shows character i in
#   cell i; all or flips: convert --tiles with --map, and the program shows that map (the
#   console mirrors the characters its entries say)
# - header: the cartridge header, gba, or for the Game Boy Color gbc (CGB flag 0x80) or
#   gbc-only (0xC0)
# - bank: the palette bank (gba16) or palette (gb4) the map names and the program loads the
#   colours into
# - changed: "-", or X,Y: the reference is the preview of the same picture with that pixel
#   changed, and the case passes when exactly that one pixel differs on the screen (the check
#   sees a single wrong pixel)
cases=(
  "gba16_screen        gba gba16    4 240 160   8 1 own  gba 0 -"
  "gba16_small_bank5   gba gba16    4 136  96   5 2 own  gba 5 -"
  "gba16_large         gba gba16    4 256 176  12 3 own  gba 0 -"
  "gba16_from8bit      gba gba16    8 240 160  10 4 own  gba 0 -"
  "gba256_screen       gba gba256   8 240 160  16 5 own  gba 0 -"
  "gba256_from4bit     gba gba256   4 200 120   6 6 own  gba 0 -"
  "gba256_large        gba gba256   8 256 168  20 7 own  gba 0 -"
  "gba32768_screen     gba gba32768 24 240 160 12 8 own  gba 0 -"
  "gba32768_small      gba gba32768 24 101  67  4 9 own  gba 0 -"
  "gba32768_large      gba gba32768 24 300 200 30 10 own gba 0 -"
  "gba32768_from8bit   gba gba32768 8 240 160  10 11 own gba 0 -"
  "gb4_screen          gbc gb4      4 160 144   8 12 own gbc 0 -"
  "gb4_small_palette3  gbc gb4      4  96  64   3 13 own gbc 3 -"
  "gb4_large           gbc gb4      4 176 152  12 14 own gbc 0 -"
  "gb4_odd_cgb_only    gbc gb4      4 170 150   6 15 own gbc-only 0 -"
  "gba16_one_pixel     gba gba16    4 240 160   8 16 own gba 0 239,159"
  "gba32768_one_pixel  gba gba32768 24 120 80   8 17 own gba 0 7,9"
  "gb4_one_pixel       gbc gb4      4 160 144   8 18 own gbc 0 80,72"
  "gba16_all_map       gba gba16    4 240 160   8 21 all   gba 0 -"
  "gba16_flips         gba gba16    4 240 160   6 22 flips gba 0 -"
  "gba16_flips_bank7   gba gba16    4 248 168   6 23 flips gba 7 -"
  "gba16_flips_large   gba gba16    4 512 512   9 24 flips gba 0 -"
  "gba16_flips_small   gba gba16    4  64  40   3 25 flips gba 2 -"
  "gba256_all_map      gba gba256   8 240 160  10 26 all   gba 0 -"
  "gba256_flips        gba gba256   8 240 160  10 27 flips gba 0 -"
  "gba256_flips_large  gba gba256   4 400 300   7 28 flips gba 0 -"
  "gb4_all_map         gbc gb4      4 160 144   8 29 all   gbc 0 -"
  "gb4_flips           gbc gb4      4 160 144   5 30 flips gbc 0 -"
  "gb4_flips_palette6  gbc gb4      4 168 152   5 31 flips gbc 6 -"
  "gb4_flips_large     gbc gb4      4 256 256   7 32 flips gbc-only 0 -"
  "gb4_flips_small     gbc gb4      4  40  24   2 33 flips gbc 1 -"
  "gb4_flips_one_pixel gbc gb4      4 160 144   5 34 flips gbc 0 3,4"
  "gba16_flips_one_px  gba gba16    4 240 160   5 35 flips gba 0 100,100"
)

# build_gba DIR FORMAT WIDTH HEIGHT BANK MAP: DIR/picture.c (and with MAP 1 DIR/map.c) becomes
# DIR/program.rom
build_gba() {
  local bits=${2#gba}
  arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c11 -Wall -Wextra -Werror \
    -ffreestanding -fno-builtin -fno-tree-loop-distribute-patterns -nostdlib -nostartfiles \
    -I"$1" -DPIC_FORMAT="$bits" -DPIC_W="$3" -DPIC_H="$4" -DPIC_BANK="$5" -DPIC_MAP="$6" \
    -T "$source_dir/gba/gba.ld" "$source_dir/gba/crt0.s" "$source_dir/gba/main.c" -lgcc \
    -o "$1/program.elf" &&
    arm-none-eabi-objcopy -O binary "$1/program.elf" "$1/program.rom"
}

# build_gbc DIR WIDTH HEIGHT BANK MAP: DIR/picture.c (and with MAP 1 DIR/map.c) becomes
# DIR/program.rom
build_gbc() {
  sdasgb -o "$1/crt0.rel" "$source_dir/gbc/crt0.s" &&
    sdcc -msm83 --std-c11 --Werror -c -I"$1" -DPIC_W="$2" -DPIC_H="$3" -DPIC_BANK="$4" \
      -DPIC_MAP="$5" "$source_dir/gbc/main.c" -o "$1/main.rel" &&
    sdcc -msm83 --no-std-crt0 --code-loc 0x200 --data-loc 0xC000 "$1/crt0.rel" "$1/main.rel" \
      -o "$1/program.ihx" &&
    makebin "$1/program.ihx" "$1/program.rom"
}

# convert_with_preview DIR PICTURE FORMAT TILES BANK PREVIEW: the C files and what pixmill-cli
# says the target shows of them (the random colours need not be the target's: no loss
# warnings)
convert_with_preview() {
  local tiles=()
  [ "$4" = own ] || tiles=(--tiles "$4" --map "$1/map.c" --palette-bank "$5")
  "$cli" convert "$2" -f "$3" -k c -o "$1/picture.c" --name Pic --quiet --force \
    "${tiles[@]}" --preview "$6"
}

# run_case NAME CONSOLE FORMAT DEPTH WIDTH HEIGHT CHARACTERS SEED TILES HEADER BANK CHANGED
run_case() {
  local dir=$work/$1 console=$2 format=$3 width=$5 height=$6 tiles=$9 header=${10} bank=${11}
  local changed=${12} map=1
  [ "$tiles" = own ] && map=0
  mkdir -p "$dir"
  local picture=("$check" picture "$4" "$width" "$height" "$7" "$8")
  if [ "$changed" != - ]; then
    "${picture[@]}" "$dir/changed.bmp" "$changed" &&
      convert_with_preview "$dir" "$dir/changed.bmp" "$format" "$tiles" "$bank" \
        "$dir/reference.png" ||
      return 1
  fi
  "${picture[@]}" "$dir/picture.bmp" || return 1
  local reference=reference.png
  [ "$changed" = - ] || reference=unused.png
  convert_with_preview "$dir" "$dir/picture.bmp" "$format" "$tiles" "$bank" \
    "$dir/$reference" || return 1
  if [ "$console" = gba ]; then
    build_gba "$dir" "$format" "$width" "$height" "$bank" "$map" || return 1
  else
    build_gbc "$dir" "$width" "$height" "$bank" "$map" || return 1
  fi
  "$check" header "$header" "$dir/program.rom" || return 1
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

# The map cases need convert --tiles; a pixmill-cli without it skips them, and says so.
has_tiles=0
"$cli" convert --help | grep -q -- --tiles && has_tiles=1

passed=0
failed=0
skipped=0
for line in "${cases[@]}"; do
  read -r -a fields <<<"$line"
  if [ "${fields[8]}" != own ] && [ "$has_tiles" = 0 ]; then
    skipped=$((skipped + 1))
    echo "skipped ${fields[0]}: this pixmill-cli has no --tiles"
  elif run_case "${fields[@]}" >"$work/${fields[0]}.log" 2>&1; then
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
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The proof on emulated consoles: for each case below a random picture is converted to C,
# built into a GBA or Game Boy Color program of our own (tests/target), run in the mGBA core,
# and the screen is compared pixel for pixel with what pixmill-cli says the target shows
# (the decode of the same files), over the part of the picture that the screen shows.
#
# Needs arm-none-eabi-gcc, sdcc and libmgba-dev (scripts/setup-deps.sh installs them).
# PIXMILL_BUILD names the build folder (default out/release); failed cases keep their files in
# a folder that is named at the end. Prints "N passed, M failed" and fails when M is not 0.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD/tests/target
build=${PIXMILL_BUILD:-out/release}
cmake --build "$build" --target pixmill-cli pixmill-target >/dev/null || exit 1
cli=$PWD/$build/pixmill-cli
check=$PWD/$build/tests/pixmill-target
work=$(mktemp -d)

# name console format depth width height characters seed [header]
# - characters: how many different 8 x 8 characters the random picture is made of, each cell
#   one of them as it is or mirrored
# - header: gbc (CGB flag 0x80, the default for gb4) or gbc-only (0xC0)
cases=(
  "gba16_screen        gba gba16    4 240 160   8 1"
  "gba16_small         gba gba16    4 136  96   5 2"
  "gba16_large         gba gba16    4 256 176  12 3"
  "gba16_from8bit      gba gba16    8 240 160  10 4"
  "gba256_screen       gba gba256   8 240 160  16 5"
  "gba256_from4bit     gba gba256   4 200 120   6 6"
  "gba256_large        gba gba256   8 256 168  20 7"
  "gba32768_screen     gba gba32768 24 240 160 12 8"
  "gba32768_small      gba gba32768 24 101  67  4 9"
  "gba32768_large      gba gba32768 24 300 200 30 10"
  "gba32768_from8bit   gba gba32768 8 240 160  10 11"
  "gb4_screen          gbc gb4      4 160 144   8 12"
  "gb4_small           gbc gb4      4  96  64   3 13"
  "gb4_large           gbc gb4      4 176 152  12 14"
  "gb4_odd_cgb_only    gbc gb4      4 170 150   6 15 gbc-only"
)

# build_gba DIR FORMAT WIDTH HEIGHT: DIR/picture.c becomes DIR/program.gba
build_gba() {
  local bits=${2#gba}
  arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c11 -Wall -Wextra -Werror \
    -ffreestanding -fno-builtin -fno-tree-loop-distribute-patterns -nostdlib -nostartfiles \
    -I"$1" -DPIC_FORMAT="$bits" -DPIC_W="$3" -DPIC_H="$4" -DPIC_MAP=0 \
    -T "$source_dir/gba/gba.ld" "$source_dir/gba/crt0.s" "$source_dir/gba/main.c" -lgcc \
    -o "$1/program.elf" &&
    arm-none-eabi-objcopy -O binary "$1/program.elf" "$1/program.gba" &&
    "$check" header gba "$1/program.gba"
}

# build_gbc DIR WIDTH HEIGHT HEADER: DIR/picture.c becomes DIR/program.gbc
build_gbc() {
  sdasgb -o "$1/crt0.rel" "$source_dir/gbc/crt0.s" &&
    sdcc -msm83 -c -I"$1" -DPIC_W="$2" -DPIC_H="$3" -DPIC_MAP=0 "$source_dir/gbc/main.c" \
      -o "$1/main.rel" &&
    sdcc -msm83 --no-std-crt0 --code-loc 0x200 --data-loc 0xC000 "$1/crt0.rel" "$1/main.rel" \
      -o "$1/program.ihx" &&
    makebin "$1/program.ihx" "$1/program.gbc" &&
    "$check" header "$4" "$1/program.gbc"
}

# run_case NAME CONSOLE FORMAT DEPTH WIDTH HEIGHT CHARACTERS SEED [HEADER]
run_case() {
  local dir=$work/$1 console=$2 format=$3 width=$5 height=$6
  mkdir -p "$dir"
  "$check" picture "$4" "$width" "$height" "$7" "$8" "$dir/picture.bmp" || return 1
  # the random colours need not be the target's: the loss warning is expected
  "$cli" convert "$dir/picture.bmp" -f "$format" -k c -o "$dir/picture.c" --name Pic --quiet \
    --force || return 1
  "$cli" decode "$dir/picture.c" -f "$format" -k c --width "$width" -o "$dir/reference.png" ||
    return 1
  if [ "$console" = gba ]; then
    build_gba "$dir" "$format" "$width" "$height" || return 1
    "$check" run gba "$dir/program.gba" "$dir/reference.png" "$dir/screen.png"
  else
    build_gbc "$dir" "$width" "$height" "${9:-gbc}" || return 1
    "$check" run gbc "$dir/program.gbc" "$dir/reference.png" "$dir/screen.png"
  fi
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

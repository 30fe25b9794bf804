#!/usr/bin/env bash
# Builds the example project three times with Ninja against the pixmill installed under
# PREFIX (its lib/cmake/pixmill): a first build converts every picture, a second build has
# no work at all, and after one picture is touched exactly that picture is converted again.
# Prints the three builds.
set -euo pipefail
prefix=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-builds: $*" >&2; exit 1; }

cp -r "$here" "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null

echo "-- first build"
first=$(ninja -C "$work/build")
echo "$first"
[[ $(grep -c "Converting" <<<"$first") == 3 ]] || fail "the first build did not convert 3 pictures"
[[ -f $work/build/fc/tiles.dat ]] || fail "the first build wrote no fc/tiles.dat"

echo "-- second build (ninja -n -d explain)"
second=$(ninja -C "$work/build" -n -d explain 2>&1)
echo "$second"
grep -q "no work to do" <<<"$second" || fail "the second build has work to do"
grep -q "explain" <<<"$second" && fail "ninja explains a rebuild"

echo "-- third build, after touching coin.bmp"
touch "$work/src/coin.bmp"
third=$(ninja -C "$work/build")
echo "$third"
[[ $(grep -c "Converting" <<<"$third") == 1 ]] || fail "touching one picture did not rerun one conversion"
grep -q "Converting coin.bmp" <<<"$third" || fail "the conversion that ran was not coin.bmp's"
echo "check-builds: the example builds, rebuilds nothing, and reconverts one touched picture"

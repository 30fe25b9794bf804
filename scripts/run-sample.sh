#!/usr/bin/env bash
# Installs what is missing, builds the command-line tool and converts the bundled sample
# picture into FC data: C source, and binary with its ".dat" palette file.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out/release -j2 --target pixmill-cli

cli=out/release/pixmill-cli
dest=out/sample
mkdir -p "$dest"
"$cli" convert sample/sample.bmp -f fc4 -k c -o "$dest/sample.c"
"$cli" convert sample/sample.bmp -f fc4 -k bin -o "$dest/sample.bin"
"$cli" export-png sample/sample.bmp -o "$dest/sample.png"

echo "Converted sample/sample.bmp (32 x 16, 4 bits per pixel) into FC data:"
for f in sample.c sample.bin sample.dat sample.png; do
  printf '  %-40s %6d bytes\n' "$(pwd)/$dest/$f" "$(stat -c %s "$dest/$f")"
done

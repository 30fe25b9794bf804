#!/usr/bin/env python3
# Writes the input picture and the .args files of the golden cases of characters written
# once and their maps (--tiles, --map), in each character format's folder. Run it here only
# to change a case; the files are committed.
import os

from bmpfile import bmp


def case(folder, name, args):
    with open(os.path.join(folder, name + ".args"), "w") as f:
        f.write(args + "\n")


# Three characters: A (a different picture mirrored either way), S (symmetric every way)
# and B (symmetric left-right only).
def A(x, y):
    return (3 * x + y) % 4 if x + y < 9 else 0


def S(x, y):
    return 2 if x in (0, 7) or y in (0, 7) else 1


def B(x, y):
    return 3 if y < 2 else 0


def lr(f):
    return lambda x, y: f(7 - x, y)


def tb(f):
    return lambda x, y: f(x, 7 - y)


# 32 x 16: A, A, A left-right, S; A top-bottom, A both ways, B, B top-bottom. Unique: 7
# characters; with flips: 3 (A, S, B), B top-bottom taken as top-bottom, not both ways.
LAYOUT = [[A, A, lr(A), S], [tb(A), lr(tb(A)), B, tb(B)]]


def pixel(x, y):
    return LAYOUT[y // 8][x // 8](x % 8, y % 8)


# Colours each target keeps exactly.
EXACT = [0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF]
FC_EXACT = [0x000000, 0xFFFFFF, 0xE05000, 0x4040FF]

FORMATS = ["fc4", "gb4", "ws4", "ws16-plane", "ws16-packed", "gba16", "gba256"]
EXTRA = {
    "gb4": "--tile-base 254 --palette-bank 5",  # the base carries into the second bank
    "ws4": "--tile-base 510 --palette-bank 9",
    "ws16-plane": "--palette-bank 15",
    "gba16": "--tile-base 1 --palette-bank 3",
}
for fmt in FORMATS:
    bmp(f"{fmt}/tiles.bmp", 32, 16, 4, FC_EXACT if fmt == "fc4" else EXACT, pixel)
    extra = (" " + EXTRA[fmt]) if fmt in EXTRA else ""
    case(fmt, "tiles_unique_bin",
         f"convert tiles.bmp -f {fmt} -k bin -o out.bin --tiles unique --map map.bin")
    case(fmt, "tiles_unique_c",
         f"convert tiles.bmp -f {fmt} -k c -o out.c --tiles unique --map map.c")
    if fmt == "fc4":
        case(fmt, "tiles_flips_refused",
             "convert tiles.bmp -f fc4 -k bin -o out.bin --tiles flips --map map.bin")
        continue
    case(fmt, "tiles_flips_bin",
         f"convert tiles.bmp -f {fmt} -k bin -o out.bin --tiles flips --map map.bin{extra}")
    case(fmt, "tiles_flips_c",
         f"convert tiles.bmp -f {fmt} -k c -o out.c --tiles flips --map map.c{extra}")

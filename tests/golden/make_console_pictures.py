#!/usr/bin/env python3
# Writes the input pictures and the .args files of the golden cases of the console and
# board formats (gb4 ... pybadge65536), one folder each. Run it here only to change a
# case; the files are committed. Pictures are uncompressed bottom-up BMPs with the 40-byte
# header.
import os

from bmpfile import bmp


def case(folder, name, args):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".args"), "w") as f:
        f.write(args + "\n")


# Two 8 x 8 characters side by side, 5 colour-table entries (a second palette line in
# 4-word lines). Character 0: row y has index y % 4 throughout. Character 1: row 0 is
# 3, 0, 0, 0, 0, 0, 0, 1; the other rows have index 6 (binary 0110) in their first pixel.
def two(x, y):
    if x < 8:
        return y % 4
    if y == 0:
        return 3 if x == 8 else (1 if x == 15 else 0)
    return 6 if x == 8 else 0


FIVE = [0x000000, 0xFFFFFF, 0xFF8000, 0x0000FF, 0x080000]
for fmt in ("gb4", "ws4"):
    bmp(f"{fmt}/two.bmp", 16, 8, 4, FIVE, two)
    case(fmt, "two_c", f"convert two.bmp -f {fmt} -k c -o out.c")
    case(fmt, "two_bin", f"convert two.bmp -f {fmt} -k bin -o out.bin")
# 13 x 10: one whole character of diagonal stripes; the pixels beyond it are index 3.
bmp("gb4/odd.bmp", 13, 10, 4, FIVE, lambda x, y: (x + y) % 4 if x < 8 and y < 8 else 3)
case("gb4", "odd_c", "convert odd.bmp -f gb4 -k c -o out.c")
# Smaller than one character.
bmp("gb4/tiny.bmp", 4, 4, 4, FIVE, lambda x, y: 1)
case("gb4", "tiny_c", "convert tiny.bmp -f gb4 -k c -o out.c")
# 24 bits: refused by depth, and forced it has no colour table to write.
bmp("gb4/truecolour.bmp", 8, 8, 24, [], lambda x, y: 0xFF0000 if x < 4 else 0x0000FF)
case("gb4", "truecolour_refused", "convert truecolour.bmp -f gb4 -k bin -o out.bin")
case("gb4", "truecolour_forced", "convert truecolour.bmp -f gb4 -k c -o out.c --force")


# Two characters one above the other, 9 grey entries (a second palette line in 8-word
# lines). Character 0: row 0 is 15, 0, 0, 0, 0, 0, 0, 8, row y (1 to 7) has index y;
# character 1 has index 8 throughout.
def tall(x, y):
    if y >= 8:
        return 8
    if y > 0:
        return y
    return 15 if x == 0 else (8 if x == 7 else 0)


GREYS = [0x111111 * i for i in range(9)]
for fmt in ("ws16-plane", "ws16-packed"):
    bmp(f"{fmt}/tall.bmp", 8, 16, 4, GREYS, tall)
    case(fmt, "tall_c", f"convert tall.bmp -f {fmt} -k c -o out.c")
    case(fmt, "tall_bin", f"convert tall.bmp -f {fmt} -k bin -o out.bin")
# 20 x 20: 2 x 2 characters, index x % 16 in them; the right 4 columns and bottom 4 rows
# are index 15 and left out.
bmp("ws16-plane/square.bmp", 20, 20, 4, GREYS, lambda x, y: x % 16 if x < 16 and y < 16 else 15)
case("ws16-plane", "square_c", "convert square.bmp -f ws16-plane -k c -o out.c")

# One 8 x 8 character: row y holds index y on its left half and 15 - y on its right half.
REDS = [i << 19 for i in range(10)]
bmp("gba16/one.bmp", 8, 8, 4, REDS, lambda x, y: y if x < 4 else 15 - y)
case("gba16", "one_c", "convert one.bmp -f gba16 -k c -o out.c")
case("gba16", "one_bin", "convert one.bmp -f gba16 -k bin -o out.bin")
bmp("gba16/narrow.bmp", 7, 8, 4, REDS, lambda x, y: 1)
case("gba16", "narrow_c", "convert narrow.bmp -f gba16 -k c -o out.c")

# 16 x 8 at 8 bits: character 0 counts 0 to 63, character 1 counts down from 255.
FOUR = [0x000000, 0xFF8000, 0xFFFFFF, 0x0000FF]
bmp("gba256/wide.bmp", 16, 8, 8, FOUR, lambda x, y: 8 * y + x if x < 8 else 255 - 8 * y - (x - 8))
case("gba256", "wide_c", "convert wide.bmp -f gba256 -k c -o out.c")
case("gba256", "wide_bin", "convert wide.bmp -f gba256 -k bin -o out.bin")

# 5 x 3 at 24 bits: red, green and blue ramps; 15 words, a line of 8 and a line of 7.
bmp("gba32768/odd.bmp", 5, 3, 24, [], lambda x, y: min(0x40 * x, 0xFF) << (8 * (2 - y)))
case("gba32768", "odd_c", "convert odd.bmp -f gba32768 -k c -o out.c")
case("gba32768", "odd_bin", "convert odd.bmp -f gba32768 -k bin -o out.bin")

# 5 x 2 at 4 bits: index (x + y) % 3; the fifth pixel of each row is dropped.
RGB = [0x000000, 0xFF0000, 0x00FF00]
bmp("ps2-16/odd.bmp", 5, 2, 4, RGB, lambda x, y: (x + y) % 3)
case("ps2-16", "odd_c", "convert odd.bmp -f ps2-16 -k c -o out.c")
case("ps2-16", "odd_bin", "convert odd.bmp -f ps2-16 -k bin -o out.bin")
# A data name that is also the name of a palette array: the data array gets another name.
case("ps2-16", "clash_c", "convert odd.bmp -f ps2-16 -k c -o out.c --name Palet32")
bmp("ps2-16/thin.bmp", 1, 4, 4, RGB, lambda x, y: 1)
case("ps2-16", "thin_c", "convert thin.bmp -f ps2-16 -k c -o out.c")

# 16 x 16 at 8 bits with 16 blue entries: pixel (x, y) is index 16y + x.
BLUES = [i << 3 for i in range(16)]
bmp("ps2-256/square.bmp", 16, 16, 8, BLUES, lambda x, y: 16 * y + x)
case("ps2-256", "square_c", "convert square.bmp -f ps2-256 -k c -o out.c")
case("ps2-256", "square_bin", "convert square.bmp -f ps2-256 -k bin -o out.bin")

# 9 x 2 at 24 bits: row 0 black and red ramp, row 1 blue and white. The mask is 5 x 1:
# grey levels 0, 0x40, 0x80, 0xC0, 0xFF; every place beyond it is transparent.
for fmt in ("ps2-32768", "ps2-full"):
    bmp(f"{fmt}/pic.bmp", 9, 2, 24, [],
        lambda x, y: 0x1C0000 * x if y == 0 else (0x0000FF if x % 2 else 0xFFFFFF))
    bmp(f"{fmt}/shade.bmp", 5, 1, 24, [], lambda x, y: 0x010101 * min(0x40 * x, 0xFF))
    case(fmt, "plain_c", f"convert pic.bmp -f {fmt} -k c -o out.c")
    case(fmt, "mask_c", f"convert pic.bmp --mask shade.bmp -f {fmt} -k c -o out.c")
    case(fmt, "mask_bin", f"convert pic.bmp --mask shade.bmp -f {fmt} -k bin -o out.bin")

# 3 x 2 at 24 bits: red, green, blue over white, black and a blue too dark to show.
SMALL = [[0xFF0000, 0x00FF00, 0x0000FF], [0xFFFFFF, 0x000000, 0x000004]]
for fmt in ("tinyscreen256", "tinyscreen65536", "pybadge65536"):
    bmp(f"{fmt}/small.bmp", 3, 2, 24, [], lambda x, y: SMALL[y][x])
    case(fmt, "small_c", f"convert small.bmp -f {fmt} -k c -o out.c")
    case(fmt, "small_bin", f"convert small.bmp -f {fmt} -k bin -o out.bin")
# 1 x 3 at 4 bits: a line for each value.
bmp("tinyscreen256/column.bmp", 1, 3, 4, [0x000000, 0x404040, 0xFFFFFF], lambda x, y: y)
case("tinyscreen256", "column_c", "convert column.bmp -f tinyscreen256 -k c -o out.c")

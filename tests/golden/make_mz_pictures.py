#!/usr/bin/env python3
# Writes the input pictures of the MZ and Picross golden cases (uncompressed bottom-up BMP,
# 40-byte header) into the folders that use them. Run it here only to change a picture;
# the .bmp files are committed.
from bmpfile import bmp

# Black, the seven colours, then colours at the thresholds: (1,1,1) is dark in every plane,
# (2,0,0) sets the red plane, (7,7,7) sets every plane but is black for Picross, (8,8,8)
# is the darkest grey Picross fills.
COLOURS = [0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
           0x010101, 0x020000, 0x070707, 0x080808]


def colours(x, y):
    return COLOURS[(x + 2 * y) % len(COLOURS)]


# 20 x 10: neither the width a multiple of 8 or 16 nor the height one of 8.
for folder in ["picross", "mz2500-256", "mz2200-1-basic", "mz2200-8-basic", "mz2200-1",
               "mz2200-1-16x2", "mz2200-1-16x4", "mz2200-1-16x8", "mz2200-1-nx4", "mz2200-8",
               "mz2200-8-16x2", "mz2200-8-16x4", "mz2200-8-16x8", "mz2200-8-nx4"]:
    bmp(f"{folder}/colours.bmp", 20, 10, 24, [], colours)
# A single white dot.
for folder in ["mz2200-1-nx4", "mz2200-8-nx4"]:
    bmp(f"{folder}/one.bmp", 1, 1, 24, [], lambda x, y: 0xFFFFFF)
# The mask: a white block in the middle (its grey level is the blue component).
bmp("mz2200-8/mask.bmp", 20, 10, 24, [],
    lambda x, y: 0xFFFFFF if 4 <= x < 16 and 2 <= y < 8 else 0x000000)
# 4 bits, 8 colour-table entries, 20 dots wide: indexes 0 to 15 across, shifted per row.
bmp("mz2500-16/pal4.bmp", 20, 3, 4,
    [0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xF0E0D0, 0x808080],
    lambda x, y: (x + y) % 16)
# Narrower than one group of 8 dots.
bmp("mz2500-16/narrow.bmp", 7, 2, 4, [0x000000, 0xFFFFFF], lambda x, y: 1)

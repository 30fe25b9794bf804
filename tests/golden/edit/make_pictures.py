#!/usr/bin/env python3
# Writes the input pictures of the edit golden cases (uncompressed bottom-up BMP, 40-byte
# header). Run it here only to change a picture; the .bmp files are committed.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bmpfile import bmp  # noqa: E402


def rgb(r, g, b):
    return r << 16 | g << 8 | b


# A sheet of 4 x 2 tiles: each tile has its own indexes, rows and columns within it differ.
SHEET_PALETTE = [rgb(0, 0, 0), rgb(255, 255, 255)] + [rgb(17 * i, 255 - 17 * i, 90) for i in range(2, 16)]
bmp("sheet.bmp", 32, 16, 4, SHEET_PALETTE,
    lambda x, y: (x // 8 + 4 * (y // 8) + 3 * (x % 8) + 5 * (y % 8)) % 16)


# 9 x 7 colours: gradients in every hue and brightness, a nearly black corner for the mask
# and a dark spot in a bright field for the outlines. Odd sizes give blocks cut by the
# right and top edges.
def colour(x, y):
    if x < 2 and y < 2:
        return rgb(x, y, (x + y) % 2)  # (nearly) black
    if 5 <= x <= 7 and 3 <= y <= 5:
        return rgb(20, 20, 30) if (x, y) == (6, 4) else rgb(250, 240, 230)
    return rgb((x * 29 + y * 7) % 256, (y * 41) % 256, (x * y * 13 + 60) % 256)


bmp("colours.bmp", 9, 7, 24, [], colour)

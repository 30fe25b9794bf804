#!/usr/bin/env python3
# Writes the input pictures of the fc4 golden cases (uncompressed bottom-up BMP, 40-byte
# header). Run it here only to change a picture; the .bmp files are committed.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bmpfile import bmp  # noqa: E402

BLACK_WHITE_RED_BLUE = [0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF]


# Character 0: columns 0,1,2,3 repeating. Character 1: indexes 5,6,7 by row on its left
# half (only the low two bits count), 0 on its right half.
bmp("two.bmp", 16, 8, 4, BLACK_WHITE_RED_BLUE,
    lambda x, y: x % 4 if x < 8 else (5 + y % 3 if x < 12 else 0))
# One whole character of diagonal stripes; the 5 columns and 2 rows beyond it are index 3.
bmp("odd.bmp", 13, 10, 4, BLACK_WHITE_RED_BLUE,
    lambda x, y: (x + y) % 4 if x < 8 and y < 8 else 3)
# Smaller than one character.
bmp("tiny.bmp", 4, 4, 4, BLACK_WHITE_RED_BLUE, lambda x, y: 1)
# 24 bits per pixel, which fc4 is not meant for.
bmp("truecolour.bmp", 8, 8, 24, [], lambda x, y: 0xFF0000 if x < 4 else 0x0000FF)

#!/usr/bin/env python3
# Writes the input pictures of the fc4 golden cases (uncompressed bottom-up BMP, 40-byte
# header). Run it here only to change a picture; the .bmp files are committed.
import struct

BLACK_WHITE_RED_BLUE = [0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF]


def bmp(name, width, height, bits, palette, pixel):
    stride = (width * bits + 31) // 32 * 4
    rows = b""
    for y in reversed(range(height)):
        if bits == 4:
            nibbles = [pixel(x, y) for x in range(width)] + [0]
            row = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, width, 2))
        else:
            row = b"".join(pixel(x, y).to_bytes(3, "little") for x in range(width))
        rows += row.ljust(stride, b"\0")
    offset = 14 + 40 + 4 * len(palette)
    data = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2834, 2834,
                        len(palette), 0)
    data += b"".join(struct.pack("<I", c) for c in palette) + rows
    open(name, "wb").write(data)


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

#!/usr/bin/env python3
# Checks the expected outputs of the edit golden cases against a model of the edits
# written apart from the program: it reads the input BMPs and the expected PNG and binary
# files itself and recomputes every pixel from the rules. Run it here after rewriting the
# expected files; it prints one line per case and exits 1 on any difference.
import struct
import sys
import zlib


def read_bmp(name):
    data = open(name, "rb").read()
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    colours = struct.unpack_from("<I", data, 46)[0] or (1 << bits if bits < 16 else 0)
    palette = [struct.unpack_from("<I", data, 54 + 4 * i)[0] & 0xFFFFFF for i in range(colours)]
    stride = (width * bits + 31) // 32 * 4
    bits_at = 54 + 4 * colours
    indexes, rows = [], []
    for y in range(height):
        row = data[bits_at + stride * (height - 1 - y):]
        if bits == 4:
            line = [(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(width)]
            indexes.append(line)
            rows.append([palette[i] for i in line])
        else:
            rows.append([row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16
                         for x in range(width)])
    return rows, indexes


def read_png(name):
    data = open(name, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack_from(">IIBB", body)
            assert (depth, colour_type) == (8, 6), "8-bit RGBA expected"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 4 * width
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = bytes(line)
        assert all(line[4 * x + 3] == 255 for x in range(width)), "opaque expected"
        rows.append([line[4 * x] << 16 | line[4 * x + 1] << 8 | line[4 * x + 2]
                     for x in range(width)])
    return rows


def channels(c):
    return (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF


def index_colour(i):
    return (0xFF0000 if i & 2 else 0) | (0x00FF00 if i & 4 else 0) | (0x0000FF if i & 1 else 0)


GREY = [[1, 1, 1, 1], [1, 5, 1, 1], [1, 5, 5, 1], [1, 5, 5, 5],
        [5, 5, 5, 5], [7, 5, 5, 5], [7, 5, 5, 7], [7, 7, 7, 7]]
HUE = [[1, 1, 1, 1], [1, 8, 1, 1], [1, 8, 8, 1], [1, 8, 8, 8], [8, 8, 8, 8]]


def level(value, thresholds):
    return sum(value >= t for t in thresholds)


def pick8(c, x, y):
    r, g, b = channels(c)
    m = max(r, g, b)
    u = 2 * (r > m // 2) + 4 * (g > m // 2) + (b > m // 2)
    if m < 2:
        return 0
    p = x % 2 + 2 * ((y // 2) % 2)
    if u == 7:
        entry = GREY[level(m, range(32, 256, 32))][p]
    else:
        entry = HUE[level(m, (52, 103, 154, 205))][p]
    return index_colour(u if entry == 8 else entry)


def color8(rows):
    return [[pick8(c, x, y) for x, c in enumerate(row)] for y, row in enumerate(rows)]


LIT = [0b0000, 0b0001, 0b1001, 0b1011, 0b1111]


def dither8(rows):
    h, w = len(rows), len(rows[0])
    lum = [[int((channels(c)[0] * 0.3 + channels(c)[2] * 0.11) + channels(c)[1] * 0.59)
            for c in row] for row in rows]
    out = [list(row) for row in rows]
    for y0 in range(h - 1, -1, -2):
        for x in range(0, w, 2):
            cells = [(x, y0), (x + 1, y0), (x, y0 - 1), (x + 1, y0 - 1)]
            inside = [cx < w and cy >= 0 for cx, cy in cells]
            values = [rows[cy][cx] if ok else 0 for (cx, cy), ok in zip(cells, inside)]
            result = [0, 0, 0, 0]
            for shift in (16, 8, 0):
                lit = LIT[sum((v >> shift) & 0xFF for v in values) // 205]
                for i in range(4):
                    if lit >> i & 1:
                        result[i] |= 0xFF << shift
            for (cx, cy), ok, value in zip(cells, inside, result):
                if ok:
                    out[cy][cx] = value
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            brightest = max(lum[y][x], lum[y - 1][x], lum[y + 1][x], lum[y][x - 1], lum[y][x + 1])
            if brightest - lum[y][x] > 64:
                out[y][x] = 0
    return out


def mask(rows):
    return [[0xFFFFFF if max(channels(c)) <= 1 else 0 for c in row] for row in rows]


def width_double_height_half(rows):
    return [[c for c in rows[2 * y + 1] for _ in (0, 1)] for y in range(len(rows) // 2)]


def fc_tiles(indexes, across, down):
    data = b""
    for ty in range(down):
        for tx in range(across):
            planes = [[], []]
            for j in range(8):
                row = indexes[8 * ty + j][8 * tx:8 * tx + 8]
                for plane in (0, 1):
                    planes[plane].append(sum(((v >> plane) & 1) << (7 - k)
                                             for k, v in enumerate(row)))
            data += bytes(planes[0] + planes[1])
    return data


def remap(indexes, char_w, char_h):
    # Tiles of each character, bands from the top, characters from the left.
    across = len(indexes[0]) // 8
    cw, ch = char_w // 8, char_h // 8
    bands = len(indexes) // (8 * ch)
    order = [(band * ch + i, q * cw + j) for band in range(bands) for q in range(across // cw)
             for i in range(ch) for j in range(cw)]
    out = [list(row) for row in indexes]
    for place, (ty, tx) in enumerate(order):
        py, px = divmod(place, across)
        for k in range(8):
            out[8 * py + k][8 * px:8 * px + 8] = indexes[8 * ty + k][8 * tx:8 * tx + 8]
    return out


def main():
    colours, _ = read_bmp("colours.bmp")
    sheet, sheet_indexes = read_bmp("sheet.bmp")
    checks = {
        "color8.out.png": (read_png, color8(colours)),
        "dither8.out.png": (read_png, dither8(colours)),
        "mask.out.png": (read_png, mask(colours)),
        "resize.out.png": (read_png, width_double_height_half(sheet)),
        "remap_bin.out.bin": (lambda n: open(n, "rb").read(),
                              fc_tiles(remap(sheet_indexes, 16, 16), 4, 2)),
    }
    failed = False
    for name, (read, expected) in checks.items():
        same = read(name) == expected
        failed = failed or not same
        print(("ok   " if same else "DIFF ") + name)
    sys.exit(1 if failed else 0)


main()

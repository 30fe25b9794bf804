# The BMP writer of the golden picture scripts: uncompressed bottom-up BMPs with the
# 40-byte header, 1, 4, 8, 24 or 32 bits per pixel.
import os
import struct


def bmp(path, width, height, bits, palette, pixel):
    """Writes `path` (making its folder): pixel(x, y) gives an index or a colour 0xRRGGBB,
    y from the top; palette holds the colour-table entries as 0x00RRGGBB."""
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    stride = (width * bits + 31) // 32 * 4
    rows = b""
    for y in reversed(range(height)):
        values = [pixel(x, y) for x in range(width)]
        if bits == 1:
            row = bytes(sum((values[i + k] & 1) << (7 - k) for k in range(8) if i + k < width)
                        for i in range(0, width, 8))
        elif bits == 4:
            nibbles = values + [0]
            row = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, width, 2))
        elif bits == 8:
            row = bytes(values)
        else:
            row = b"".join(v.to_bytes(bits // 8, "little") for v in values)
        rows += row.ljust(stride, b"\0")
    offset = 14 + 40 + 4 * len(palette)
    data = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2834, 2834,
                        len(palette), 0)
    data += b"".join(struct.pack("<I", c) for c in palette) + rows
    with open(path, "wb") as f:
        f.write(data)

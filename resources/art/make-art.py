#!/usr/bin/env python3
"""Writes the placeholder pictures of resources/art: one glyph and one colour
per role, so that a person can tell the pictures apart. Run it again after a
change; the files it writes are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)

# 5 x 7 glyphs, one row per string.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "11110", "10001", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "S": ["01111", "10000", "01110", "00001", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "?": ["01110", "10001", "00010", "00100", "00100", "00000", "00100"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
}


def picture(width, height, background, glyph, colour, scale):
    rows = [[background] * width for _ in range(height)]
    g = GLYPHS[glyph]
    gx, gy = (width - 5 * scale) // 2, (height - 7 * scale) // 2
    for y, line in enumerate(g):
        for x, bit in enumerate(line):
            if bit == "1":
                for dy in range(scale):
                    for dx in range(scale):
                        px, py = gx + x * scale + dx, gy + y * scale + dy
                        if 0 <= px < width and 0 <= py < height:
                            rows[py][px] = colour
    return rows


def strip(frames, width, height, colour, glyphs):
    """Pictures side by side, each with its own glyph, on the mask colour."""
    out = [[MAGENTA] * (width * frames) for _ in range(height)]
    for f in range(frames):
        p = picture(width, height, MAGENTA, glyphs[f % len(glyphs)], colour, max(1, height // 10))
        for y in range(height):
            out[y][f * width:(f + 1) * width] = p[y]
    return out


def bmp24(rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54) + header + data


def bmp8(rows):
    colours = sorted({c for row in rows for c in row})
    assert len(colours) <= 256
    index = {c: i for i, c in enumerate(colours)}
    h, w = len(rows), len(rows[0])
    stride = (w + 3) & ~3
    data = b""
    for row in reversed(rows):
        line = bytes(index[c] for c in row)
        data += line + b"\0" * (stride - len(line))
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in colours)
    off = 14 + 40 + len(table)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, len(colours), 0)
    return struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off) + header + table + data


def ico(rows):
    """A 24-bit icon whose mask colour pixels are transparent."""
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    xor = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("BBB", 0, 0, 0) if c == MAGENTA else struct.pack("BBB", c[2], c[1], c[0])
                        for c in row)
        xor += line + b"\0" * (stride - len(line))
    mstride = ((w + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mstride)
        for x, c in enumerate(row):
            if c == MAGENTA:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    dib = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 24, len(dib), 22) + dib


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("tip.bmp", bmp24(picture(32, 32, (255, 255, 255), "T", (230, 180, 0), 3)))
    write("about-first.bmp", bmp8(picture(64, 56, MAGENTA, "Z", (0, 120, 60), 6)))
    write("about-second.bmp", bmp8(picture(120, 40, MAGENTA, "A", (40, 60, 160), 4)))
    write("tips-picture.bmp", bmp8(picture(48, 120, (200, 220, 255), "?", (60, 60, 140), 5)))
    write("searching.bmp", bmp24(strip(4, 16, 16, (0, 100, 200), ["S", "1", "2", "S"])))
    write("menu-button.bmp", bmp24(strip(3, 74, 20, (60, 60, 60), ["M", "B", "C"])))
    write("connecting.bmp", bmp24(strip(4, 16, 16, (200, 120, 0), ["C", "1", "2", "C"])))
    write("waiting.bmp", bmp24(strip(8, 32, 32, (0, 90, 170), ["Z", "1", "2", "S", "Z", "1", "2", "S"])))
    write("fetching.bmp", bmp24(strip(6, 32, 32, (150, 60, 0), ["?", "1", "2", "?", "1", "2"])))
    write("main.ico", ico(picture(32, 32, MAGENTA, "Z", (0, 150, 0), 4)))


if __name__ == "__main__":
    main()

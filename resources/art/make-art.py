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
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    "@": ["01110", "10001", "10111", "10101", "10111", "10000", "01111"],
    "#": ["01010", "01010", "11111", "01010", "11111", "01010", "01010"],
    "*": ["00000", "10101", "01110", "11111", "01110", "10101", "00000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "=": ["00000", "00000", "11111", "00000", "11111", "00000", "00000"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
}

# 3 x 5 glyphs for the overlays and the numbers of the spare pictures.
SMALL = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "A": ["010", "101", "111", "101", "101"], "O": ["111", "101", "101", "101", "111"],
    "I": ["111", "010", "010", "010", "111"], "F": ["111", "100", "110", "100", "100"],
    "D": ["110", "101", "101", "101", "110"], "N": ["101", "111", "111", "111", "101"],
    "L": ["100", "100", "100", "100", "111"],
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


# ---- The shared icons: 103 pictures of 16 x 16 in 16 colours ----

PALETTE16 = [
    (0, 0, 0), (255, 255, 255), MAGENTA, (200, 0, 0), (0, 150, 0), (0, 60, 210), (235, 190, 0), (240, 120, 0),
    (0, 170, 190), (130, 0, 170), (140, 80, 20), (128, 128, 128), (0, 90, 60), (0, 30, 110), (240, 100, 170),
    (192, 192, 192),
]
BLACK, WHITE, RED, GREEN, BLUE, YELLOW, ORANGE = (0, 0, 0), (255, 255, 255), (200, 0, 0), (0, 150, 0), (0, 60, 210), \
    (235, 190, 0), (240, 120, 0)
CYAN, PURPLE, BROWN, GREY, DARKGREEN, NAVY, PINK, SILVER = (0, 170, 190), (130, 0, 170), (140, 80, 20), \
    (128, 128, 128), (0, 90, 60), (0, 30, 110), (240, 100, 170), (192, 192, 192)
LIGHT = {YELLOW, CYAN, SILVER, PINK, ORANGE}

# index: (style, glyph, colour, role). Styles: W a waiting event (filled
# square), R a read event (outlined square), S a status (disc), N a window's
# icon (title bar), T a list tab, O an overlay (a corner badge over another
# picture), C a frame of the connecting animation (the glyph is the frame).
ROLES = {
    0: ("W", "C", ORANGE, "chat request waiting; chat window"),
    1: ("W", "M", BLUE, "message waiting"),
    2: ("W", "F", GREEN, "file request waiting; file transfer windows"),
    3: ("W", "U", CYAN, "URL waiting"),
    4: ("W", "X", PURPLE, "external application request waiting"),
    7: ("N", "I", NAVY, "user information window"),
    10: ("N", "U", RED, "unregistration window"),
    12: ("W", "A", YELLOW, "authorization waiting"),
    13: ("N", "S", DARKGREEN, "searches and contact notices"),
    14: ("N", "P", GREY, "preferences window"),
    18: ("N", "E", ORANGE, "incoming events window"),
    19: ("N", "H", BROWN, "history window"),
    20: ("T", "*", BLUE, "the All tab"),
    21: ("T", "O", DARKGREEN, "the Online tab"),
    22: ("W", "!", RED, "other waiting event; notify wizard, on-line alert"),
    23: ("S", "O", GREEN, "status on-line"),
    24: ("S", "A", ORANGE, "status away"),
    25: ("S", "X", GREY, "status off-line"),
    26: ("N", "Z", GREEN, "main window"),
    27: ("R", "C", BROWN, "chat request read"),
    28: ("R", "M", NAVY, "message read"),
    29: ("R", "F", DARKGREEN, "file request read"),
    30: ("R", "U", BLUE, "URL read"),
    31: ("R", "X", PINK, "external application request read"),
    32: ("R", "!", GREY, "other event read"),
    33: ("R", "-", BLACK, "no event"),
    34: ("R", "=", SILVER, "tray: a waiting event blinked off"),
    35: ("C", "1", ORANGE, "connecting, frame 1"),
    36: ("C", "2", ORANGE, "connecting, frame 2"),
    37: ("C", "3", ORANGE, "connecting, frame 3"),
    38: ("C", "4", RED, "connecting, frame 4; Register; registration window"),
    39: ("C", "5", ORANGE, "connecting, frame 5"),
    40: ("C", "6", ORANGE, "connecting, frame 6"),
    41: ("C", "7", ORANGE, "connecting, frame 7"),
    42: ("C", "8", ORANGE, "connecting, frame 8"),
    45: ("R", "A", BROWN, "authorization read"),
    46: ("N", "?", RED, "missing application window"),
    50: ("N", "B", BLUE, "address book window"),
    51: ("O", "A", ORANGE, "overlay away"),
    52: ("W", "E", GREEN, "e-mail event waiting; mail check window"),
    53: ("R", "E", DARKGREEN, "e-mail event read"),
    57: ("W", "P", PINK, "pager message waiting; pager address window"),
    58: ("R", "P", PURPLE, "pager message read"),
    59: ("S", "O", RED, "status occupied"),
    60: ("O", "O", RED, "overlay occupied"),
    61: ("S", "I", GREY, "status invisible"),
    62: ("O", "I", GREY, "overlay invisible"),
    67: ("W", "@", BLUE, "e-mail notice waiting"),
    68: ("R", "@", NAVY, "e-mail notice read"),
    69: ("N", "W", ORANGE, "firewall wizard"),
    70: ("O", "L", BLACK, "overlay: messages only from the contact list"),
    74: ("N", "K", YELLOW, "security window"),
    77: ("W", "#", PURPLE, "broadcast"),
    78: ("N", "R", CYAN, "random chat window"),
    79: ("W", "L", BLUE, "contacts waiting"),
    80: ("R", "L", CYAN, "contacts read"),
    81: ("S", "F", CYAN, "status free for chat; free chat window"),
    82: ("O", "F", CYAN, "overlay free for chat"),
    83: ("R", "T", GREEN, "phone event read"),
    84: ("W", "T", ORANGE, "phone event waiting; phone windows"),
    87: ("S", "D", PURPLE, "status do-not-disturb"),
    88: ("O", "D", PURPLE, "overlay do-not-disturb"),
    89: ("W", "R", YELLOW, "reminder waiting; reminder windows"),
    90: ("R", "R", BROWN, "reminder read"),
    91: ("S", "N", NAVY, "status N/A"),
    92: ("O", "N", NAVY, "overlay N/A"),
    94: ("N", "M", PURPLE, "mode choice window"),
    95: ("N", "V", ORANGE, "sound settings window"),
    102: ("N", "C", PINK, "chat layout window"),
}
ICON_COUNT = 103


def blank(size=16):
    return [[MAGENTA] * size for _ in range(size)]


def put(rows, x, y, colour):
    if 0 <= y < len(rows) and 0 <= x < len(rows[0]):
        rows[y][x] = colour


def glyph(rows, table, ch, x0, y0, colour):
    for y, line in enumerate(table[ch]):
        for x, bit in enumerate(line):
            if bit == "1":
                put(rows, x0 + x, y0 + y, colour)


def fill(rows, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(rows, x, y, colour)


def frame(rows, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        put(rows, x, y0, colour)
        put(rows, x, y1, colour)
    for y in range(y0, y1 + 1):
        put(rows, x0, y, colour)
        put(rows, x1, y, colour)


def ink(colour):
    return BLACK if colour in LIGHT else WHITE


def icon(index):
    rows = blank()
    if index not in ROLES:
        # A spare picture: its number on a dotted grey square.
        for i in range(1, 15, 2):
            for x, y in ((i, 1), (i + 1, 14), (1, i + 1), (14, i)):
                put(rows, x, y, GREY)
        digits = str(index)
        x = 8 - (4 * len(digits) - 1) // 2
        for d in digits:
            glyph(rows, SMALL, d, x, 5, BLACK)
            x += 4
        return rows
    style, ch, colour, _ = ROLES[index]
    if style == "W":
        fill(rows, 1, 1, 14, 14, colour)
        glyph(rows, GLYPHS, ch, 5, 4, ink(colour))
    elif style == "R":
        fill(rows, 2, 2, 13, 13, WHITE)
        frame(rows, 1, 1, 14, 14, colour)
        glyph(rows, GLYPHS, ch, 5, 4, colour)
    elif style == "S":
        for y in range(16):
            for x in range(16):
                if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2:
                    rows[y][x] = colour
        glyph(rows, GLYPHS, ch, 5, 4, ink(colour))
    elif style == "N":
        fill(rows, 1, 1, 14, 14, WHITE)
        frame(rows, 0, 0, 15, 15, BLACK)
        fill(rows, 1, 1, 14, 3, colour)
        glyph(rows, GLYPHS, ch, 5, 6, colour)
    elif style == "T":
        fill(rows, 1, 2, 7, 4, colour)
        fill(rows, 1, 4, 14, 14, colour)
        glyph(rows, GLYPHS, ch, 5, 6, ink(colour))
    elif style == "O":
        fill(rows, 9, 9, 15, 15, BLACK if colour != BLACK else WHITE)
        fill(rows, 10, 10, 14, 14, colour)
        glyph(rows, SMALL, ch, 11, 10, ink(colour))
    elif style == "C":
        frame_no = int(ch) - 1
        spots = [(7, 1), (12, 3), (14, 7), (12, 12), (7, 14), (2, 12), (1, 7), (2, 3)]
        for k, (x, y) in enumerate(spots):
            lit = k == frame_no
            fill(rows, x - (1 if lit else 0), y - (1 if lit else 0), x + 1, y + 1, colour if lit else SILVER)
        if index == 38:
            glyph(rows, GLYPHS, "R", 5, 4, colour)
    return rows


def icon_sheet():
    pictures = [icon(i) for i in range(ICON_COUNT)]
    seen = {}
    for i, p in enumerate(pictures):
        key = tuple(tuple(r) for r in p)
        assert key not in seen, "pictures %d and %d are alike" % (seen.get(key, -1), i)
        seen[key] = i
    pairs = {}
    for i, (style, ch, colour, _) in ROLES.items():
        if style == "C":
            continue
        key = ("small " if style == "O" else "") + ch, colour
        assert key not in pairs, "roles %d and %d share glyph and colour" % (pairs[key], i)
        pairs[key] = i
    return [sum((p[y] for p in pictures), []) for y in range(16)]


def menu_strip():
    """The side strip of the menus: the product's letters on blue, bottom up."""
    w, h = 22, 167
    rows = [[NAVY if y < 100 else BLUE] * w for y in range(h)]
    y = h - 10
    for ch in "LEZ":
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill(rows, 6 + 2 * gx, y - 14 + 2 * gy, 7 + 2 * gx, y - 13 + 2 * gy, WHITE)
        y -= 18
    return rows


def split_cursor(side_by_side):
    """A split bar with two arrows: side by side (a vertical bar) or stacked."""
    rows = [[MAGENTA] * 32 for _ in range(32)]
    for a in range(6, 26):
        for b in (14, 17):
            x, y = (b, a) if side_by_side else (a, b)
            rows[y][x] = BLACK
        for b in (15, 16):
            x, y = (b, a) if side_by_side else (a, b)
            rows[y][x] = WHITE
    for k in range(5):
        for t in range(16 - k, 16 + k):
            for end in (9 - k, 22 + k):
                x, y = (end, t) if side_by_side else (t, end)
                rows[y][x] = BLACK
    return rows


def bmp4(rows, palette):
    assert len(palette) == 16
    index = {c: i for i, c in enumerate(palette)}
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        nibbles = [index[c] for c in row] + [0] * (stride * 2 - w)
        data += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, stride * 2, 2))
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    off = 14 + 40 + len(table)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    return struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off) + header + table + data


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


def ico(rows, hotspot=None):
    """A 24-bit icon whose mask colour pixels are transparent; with a hot
    spot, a cursor."""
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
    kind, a, b = (1, 1, 24) if hotspot is None else (2, hotspot[0], hotspot[1])
    return struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, a, b, len(dib), 22) + dib


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("tip.bmp", bmp24(picture(32, 32, (255, 255, 255), "T", (230, 180, 0), 3)))
    write("about-first.bmp", bmp8(picture(64, 56, MAGENTA, "Z", (0, 120, 60), 6)))
    write("about-second.bmp", bmp8(picture(120, 40, MAGENTA, "A", (40, 60, 160), 4)))
    write("tips-picture.bmp", bmp8(picture(200, 24, (200, 220, 255), "?", (60, 60, 140), 3)))
    write("searching.bmp", bmp24(strip(4, 16, 16, (0, 100, 200), ["S", "1", "2", "S"])))
    write("menu-button.bmp", bmp24(strip(3, 74, 20, (60, 60, 60), ["M", "B", "C"])))
    write("connecting.bmp", bmp24(strip(4, 16, 16, (200, 120, 0), ["C", "1", "2", "C"])))
    write("waiting.bmp", bmp24(strip(8, 32, 32, (0, 90, 170), ["Z", "1", "2", "S", "Z", "1", "2", "S"])))
    write("fetching.bmp", bmp24(strip(6, 32, 32, (150, 60, 0), ["?", "1", "2", "?", "1", "2"])))
    write("main.ico", ico(picture(32, 32, MAGENTA, "Z", (0, 150, 0), 4)))
    write("shared-icons.bmp", bmp4(icon_sheet(), PALETTE16))
    write("menu-strip.bmp", bmp4(menu_strip(), PALETTE16))
    write("split-side.cur", ico(split_cursor(True), (16, 16)))
    write("split-stacked.cur", ico(split_cursor(False), (16, 16)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the pictures of resources/art. Each picture either comes from the
Tango icon theme that Debian packages (tango-icon-theme, public domain, see
/usr/share/doc/tango-icon-theme/copyright; scripts/setup installs it) or is
drawn here with shapes that say what it means. Run it again after a change;
the files it writes are committed, so the build needs neither Python nor the
theme. shared-icons.txt lists the role of every picture of the shared image
list; the tests hold the program's uses of the list against it."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
THEME = "/usr/share/icons/Tango"
MAGENTA = (255, 0, 255)

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
DARK, GREY, LIGHTGREY = (85, 87, 83), (136, 138, 133), (186, 189, 182)
BUTTER, ORANGE, CHOCOLATE = (237, 212, 0), (245, 121, 0), (193, 125, 17)
GREEN, DARKGREEN = (115, 210, 22), (78, 154, 6)
BLUE, SKY, PLUM, RED, PALEBUTTER = (52, 101, 164), (114, 159, 207), (117, 80, 123), (204, 0, 0), (252, 233, 79)

# The sixteen colours of the shared icons: the theme's own tones.
ICON_PALETTE = [BLACK, WHITE, MAGENTA, DARK, GREY, LIGHTGREY, BUTTER, ORANGE, CHOCOLATE, GREEN, DARKGREEN, BLUE,
                SKY, PLUM, RED, PALEBUTTER]
GREYS = [BLACK, DARK, GREY, LIGHTGREY, WHITE]

# The sixteen colours of the menus' side strip.
NAVY, STRIPBLUE = (0, 30, 110), (0, 60, 210)
STRIP_PALETTE = [
    (0, 0, 0), (255, 255, 255), MAGENTA, (200, 0, 0), (0, 150, 0), STRIPBLUE, (235, 190, 0), (240, 120, 0),
    (0, 170, 190), (130, 0, 170), (140, 80, 20), (128, 128, 128), (0, 90, 60), NAVY, (240, 100, 170),
    (192, 192, 192),
]


# ---- Reading the theme's PNG files (8 bits a channel, not interlaced) ----

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, plte, trns = 8, b"", None, None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    assert depth == 8 and interlace == 0, path
    ch = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw, stride, rows, prev, p = zlib.decompress(idat), w * ch, [], bytearray(w * ch), 0
    for _ in range(h):
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - ch] if i >= ch else 0
            b = prev[i]
            c = prev[i - ch] if i >= ch else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev, row = line, []
        for x in range(w):
            px = line[x * ch:(x + 1) * ch]
            if ctype == 6:
                row.append(tuple(px))
            elif ctype == 2:
                row.append(tuple(px) + (255,))
            elif ctype == 4:
                row.append((px[0], px[0], px[0], px[1]))
            elif ctype == 0:
                row.append((px[0],) * 3 + (255,))
            else:
                alpha = trns[px[0]] if trns and px[0] < len(trns) else 255
                row.append(plte[px[0]] + (alpha,))
        rows.append(row)
    return rows


def theme(name, size=16):
    folder = os.path.join(THEME, "%dx%d" % (size, size))
    for context in sorted(os.listdir(folder)):
        path = os.path.join(folder, context, name + ".png")
        if os.path.exists(path):
            return read_png(path)
    raise SystemExit("%s: no %s at %d pixels (apt-get install tango-icon-theme)" % (THEME, name, size))


def nearest(colour, palette):
    r, g, b = colour

    def distance(p):
        mean = (r + p[0]) / 2
        return (2 + mean / 256) * (r - p[0]) ** 2 + 4 * (g - p[1]) ** 2 + (2 + (255 - mean) / 256) * (b - p[2]) ** 2
    return min((p for p in palette if p != MAGENTA), key=distance)


def flatten(rgba, palette=None, back=(238, 238, 236), cut=100):
    """A theme picture on the mask colour: the mostly transparent pixels
    become mask, the others are laid on a light back and, with a palette,
    take its nearest colour."""
    rows = []
    for line in rgba:
        row = []
        for r, g, b, a in line:
            if a < cut:
                row.append(MAGENTA)
                continue
            c = tuple((v * a + k * (255 - a)) // 255 for v, k in zip((r, g, b), back))
            row.append(nearest(c, palette) if palette else c)
        rows.append(row)
    return rows


def greyed(rows):
    """The faded look of an event already read: the picture in light greys."""
    out = []
    for line in rows:
        row = []
        for c in line:
            if c == MAGENTA:
                row.append(c)
                continue
            light = (c[0] * 30 + c[1] * 59 + c[2] * 11) // 100
            light = 80 + light * 175 // 255
            row.append(nearest((light, light, light), GREYS))
        out.append(row)
    return out


# ---- Drawing ----

def canvas(w, h, colour=MAGENTA):
    return [[colour] * w for _ in range(h)]


def put(rows, x, y, colour):
    if 0 <= y < len(rows) and 0 <= x < len(rows[0]):
        rows[y][x] = colour


def fill(rows, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(rows, x, y, colour)


def disc(rows, cx, cy, r, colour):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(rows, x, y, colour)


def ring(rows, cx, cy, r, colour, width=1.0):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r - width < d <= r:
                put(rows, x, y, colour)


def line(rows, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        fill(rows, round(x), round(y), round(x) + width - 1, round(y) + width - 1, colour)


def polygon(rows, points, colour):
    ys = [p[1] for p in points]
    for y in range(int(min(ys)), int(max(ys)) + 1):
        xs = []
        for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
            if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            for x in range(int(round(a)), int(round(b))):
                put(rows, x, y, colour)


def paste(rows, picture, x0, y0):
    for y, line_ in enumerate(picture):
        for x, c in enumerate(line_):
            if c != MAGENTA:
                put(rows, x0 + x, y0 + y, c)


def scaled(picture, k):
    return [[c for c in row for _ in range(k)] for row in picture for _ in range(k)]


def balloon(rows, x0, y0, x1, y1, body, edge, tail_left=True, tail=3):
    """A speech balloon: a rounded box with a tail under one corner."""
    fill(rows, x0 + 1, y0, x1 - 1, y1, edge)
    fill(rows, x0, y0 + 1, x1, y1 - 1, edge)
    fill(rows, x0 + 1, y0 + 1, x1 - 1, y1 - 1, body)
    tx = x0 + tail - 1 if tail_left else x1 - tail - 1
    polygon(rows, [(tx, y1), (tx + tail, y1), (tx + (0 if tail_left else tail), y1 + tail)], edge)


# ---- The shared icons: 103 pictures of 16 x 16 in 16 colours ----

def person(rows, colour, edge, x=8, y=4):
    """Head and shoulders."""
    disc(rows, x - 0.5, y + 0.5, 3.4, edge)
    disc(rows, x - 0.5, y + 0.5, 2.5, colour)
    for yy in range(y + 5, y + 12):
        half = min(6, 3 + (yy - y - 5))
        fill(rows, x - half - 1, yy, x + half, yy, edge)
        if yy < y + 11:
            fill(rows, x - half, yy + 1, x + half - 1, yy + 1, colour)


def status_disc(colour, edge):
    rows = canvas(16, 16)
    disc(rows, 7.5, 7.5, 7.2, edge)
    disc(rows, 7.5, 7.5, 6.1, colour)
    return rows


def tick(rows, colour):
    line(rows, 4, 7, 6, 10, colour, 2)
    line(rows, 6, 10, 11, 4, colour, 2)


def draw_online():
    rows = status_disc(GREEN, DARKGREEN)
    tick(rows, WHITE)
    return rows


def draw_away():
    rows = status_disc(PALEBUTTER, CHOCOLATE)
    line(rows, 7, 3, 7, 8, BLACK, 2)
    line(rows, 8, 8, 11, 8, BLACK, 2)
    return rows


def draw_offline():
    rows = status_disc(LIGHTGREY, DARK)
    line(rows, 4, 4, 10, 10, DARK, 2)
    line(rows, 10, 4, 4, 10, DARK, 2)
    return rows


def draw_occupied():
    rows = status_disc(ORANGE, RED)
    polygon(rows, [(4, 3), (12, 3), (8, 8)], WHITE)  # an hourglass
    polygon(rows, [(8, 8), (12, 13), (4, 13)], WHITE)
    return rows


def draw_dnd():
    rows = status_disc(RED, BLACK)
    fill(rows, 3, 6, 12, 9, WHITE)
    return rows


def draw_free_for_chat():
    rows = status_disc(GREEN, DARKGREEN)
    balloon(rows, 3, 3, 12, 9, WHITE, WHITE)
    for x in (5, 7, 9):
        put(rows, x, 6, DARKGREEN)
    return rows


def draw_invisible():
    rows = canvas(16, 16)
    for y in range(16):
        for x in range(16):
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if 5.6 < d <= 7.2 and (x + y) % 4 < 2:
                rows[y][x] = GREY
    person(rows, LIGHTGREY, GREY, 8, 3)
    return rows


def draw_na():
    rows = status_disc(BLUE, BLACK)
    disc(rows, 7, 7.5, 4.2, PALEBUTTER)   # a crescent moon
    disc(rows, 9, 6, 3.8, BLUE)
    return rows


def badge(colour, edge=WHITE):
    rows = canvas(16, 16)
    disc(rows, 12, 12, 4.0, edge)
    disc(rows, 12, 12, 3.1, colour)
    return rows


def draw_overlay(kind):
    if kind == "away":
        rows = badge(BUTTER)
        line(rows, 12, 10, 12, 12, BLACK)
        line(rows, 12, 12, 14, 12, BLACK)
    elif kind == "occupied":
        rows = badge(ORANGE)
        fill(rows, 11, 10, 13, 10, WHITE)
        fill(rows, 12, 11, 12, 13, WHITE)
        fill(rows, 11, 14, 13, 14, WHITE)
    elif kind == "dnd":
        rows = badge(RED)
        fill(rows, 10, 11, 14, 12, WHITE)
    elif kind == "na":
        rows = badge(BLUE)
        fill(rows, 11, 10, 11, 14, PALEBUTTER)
        fill(rows, 12, 13, 13, 14, PALEBUTTER)
        put(rows, 12, 10, PALEBUTTER)
    elif kind == "free":
        rows = badge(GREEN)
        fill(rows, 10, 11, 14, 13, WHITE)
        put(rows, 11, 14, WHITE)
    elif kind == "invisible":
        rows = canvas(16, 16)
        for y in range(8, 16):
            for x in range(8, 16):
                d = ((x - 12) ** 2 + (y - 12) ** 2) ** 0.5
                if d <= 4.0:
                    rows[y][x] = WHITE if d <= 2.9 or (x + y) % 2 else GREY
    else:  # only from the contact list: a padlock
        rows = canvas(16, 16)
        fill(rows, 9, 11, 15, 15, DARK)
        fill(rows, 10, 12, 14, 14, BUTTER)
        fill(rows, 10, 8, 14, 8, DARK)
        fill(rows, 10, 8, 10, 11, DARK)
        fill(rows, 14, 8, 14, 11, DARK)
        put(rows, 12, 13, DARK)
    return rows


def draw_delivered():
    """A tick in the lower right, outlined in white so that it also reads
    over a status picture."""
    rows = canvas(16, 16)
    for colour, width, grow in ((WHITE, 4, 1), (DARKGREEN, 3, 0)):
        line(rows, 5 - grow, 10 - grow, 8, 13 - grow, colour, width)
        line(rows, 8, 13 - grow, 13 - grow, 6 - grow, colour, width)
    line(rows, 6, 11, 8, 13, GREEN)
    line(rows, 9, 12, 13, 7, GREEN)
    return rows


def draw_failed():
    rows = canvas(16, 16)
    for colour, width in ((WHITE, 4), (RED, 2)):
        off = (width - 2) // 2
        line(rows, 3 - off, 3 - off, 12 - off, 12 - off, colour, width)
        line(rows, 12 - off, 3 - off, 3 - off, 12 - off, colour, width)
    return rows


def draw_message():
    rows = canvas(16, 16)
    balloon(rows, 0, 1, 15, 11, PALEBUTTER, CHOCOLATE)
    for y, (a, b) in ((4, (3, 12)), (6, (3, 12)), (8, (3, 9))):
        fill(rows, a, y, b, y, DARK)
    return rows


def draw_logo16():
    rows = canvas(16, 16)
    balloon(rows, 0, 0, 10, 7, SKY, BLUE)
    balloon(rows, 4, 5, 15, 12, GREEN, DARKGREEN, tail_left=False)
    for x in (6, 9, 12):
        fill(rows, x, 8, x + 1, 9, WHITE)
    return rows


def draw_contact():
    rows = canvas(16, 16)
    person(rows, GREEN, DARKGREEN, 8, 1)
    return rows


def draw_book_contact():
    rows = canvas(16, 16)
    person(rows, ORANGE, CHOCOLATE, 8, 1)
    return rows


# An address-book entry who is also on the contact list: the contact with
# the list's green badge.
def draw_listed_entry():
    rows = canvas(16, 16)
    person(rows, GREEN, DARKGREEN, 6, 1)
    disc(rows, 12, 12, 4.0, WHITE)
    disc(rows, 12, 12, 3.1, DARKGREEN)
    return rows


def draw_owner():
    rows = canvas(16, 16)
    person(rows, SKY, BLUE, 8, 1)
    return rows


def draw_blink_off():
    rows = canvas(16, 16)
    person(rows, WHITE, LIGHTGREY, 8, 1)
    return rows


SPOTS = [(7.5, 1.8), (11.5, 3.5), (13.2, 7.5), (11.5, 11.5), (7.5, 13.2), (3.5, 11.5), (1.8, 7.5), (3.5, 3.5)]


def draw_connecting(frame):
    """A ring of spots with one lit, turning clockwise, round a contact."""
    rows = canvas(16, 16)
    for k, (x, y) in enumerate(SPOTS):
        if k == frame:
            disc(rows, x, y, 1.9, BLUE)
        elif (k + 1) % 8 == frame:
            disc(rows, x, y, 1.5, SKY)
        else:
            disc(rows, x, y, 1.2, LIGHTGREY)
    disc(rows, 7.5, 5.9, 1.7, DARKGREEN)
    fill(rows, 6, 8, 9, 8, DARKGREEN)
    fill(rows, 5, 9, 10, 10, DARKGREEN)
    return rows


def draw_phone():
    rows = canvas(16, 16)
    polygon(rows, [(3, 8), (13, 8), (15, 15), (1, 15)], RED)
    disc(rows, 7.6, 11.6, 2.3, WHITE)
    disc(rows, 7.6, 11.6, 0.8, RED)
    fill(rows, 1, 3, 14, 5, DARK)
    fill(rows, 0, 4, 3, 7, DARK)
    fill(rows, 12, 4, 15, 7, DARK)
    return rows


def with_badge(name, colour):
    rows = flatten(theme(name), ICON_PALETTE)
    disc(rows, 12, 12, 4.0, WHITE)
    disc(rows, 12, 12, 3.1, colour)
    return rows


# index: (how it is made, role). ("theme", name) takes the theme's picture,
# ("read", index) the faded look of another picture, ("draw", maker) draws it.
ROLES = {
    0: (("theme", "internet-group-chat"), "chat request waiting; chat window"),
    1: (("draw", draw_message), "message waiting; reply"),
    2: (("theme", "package-x-generic"), "file request waiting; file transfer windows; received files"),
    3: (("theme", "internet-web-browser"), "URL waiting; view a web address"),
    4: (("theme", "application-x-executable"), "external application request waiting; external applications"),
    5: (("theme", "internet-mail"), "e-mail"),
    6: (("theme", "go-home"), "home page"),
    7: (("theme", "contact-new"), "user information window; user details"),
    8: (("theme", "emblem-system"), "a contact's options"),
    9: (("theme", "accessories-text-editor"), "rename"),
    10: (("theme", "emblem-unreadable"), "delete; stop floating; unregistration window"),
    11: (("draw", draw_book_contact), "a contact only in the address book"),
    12: (("theme", "application-certificate"), "authorization waiting; ask for authorization"),
    13: (("theme", "system-search"), "searches and contact notices; find users"),
    14: (("theme", "preferences-system"), "preferences window"),
    15: (("theme", "connect_established"), "connect; disconnect"),
    16: (("draw", draw_owner), "my details"),
    17: (("theme", "system-log-out"), "exit; stop all floating windows"),
    18: (("theme", "go-down"), "incoming events window; receive an event"),
    19: (("theme", "x-office-calendar"), "history window"),
    20: (("theme", "system-users"), "the All tab; add to the contact list"),
    21: (("draw", lambda: with_badge("system-users", GREEN)), "the Online tab; float a contact"),
    22: (("theme", "emblem-important"), "other waiting event; notify wizard, on-line alert; advanced search"),
    23: (("draw", draw_online), "status on-line"),
    24: (("draw", draw_away), "status away; read an away message"),
    25: (("draw", draw_offline), "status off-line"),
    26: (("draw", draw_logo16), "main window"),
    27: (("read", 0), "chat request read"),
    28: (("read", 1), "message read"),
    29: (("read", 2), "file request read"),
    30: (("read", 3), "URL read"),
    31: (("read", 4), "external application request read"),
    32: (("read", 22), "other event read"),
    33: (("draw", draw_contact), "no event: a contact"),
    34: (("draw", draw_blink_off), "tray: a waiting event blinked off"),
    35: (("draw", lambda: draw_connecting(0)), "connecting, frame 1"),
    36: (("draw", lambda: draw_connecting(1)), "connecting, frame 2"),
    37: (("draw", lambda: draw_connecting(2)), "connecting, frame 3"),
    38: (("draw", lambda: draw_connecting(3)), "connecting, frame 4; Register; registration window"),
    39: (("draw", lambda: draw_connecting(4)), "connecting, frame 5"),
    40: (("draw", lambda: draw_connecting(5)), "connecting, frame 6"),
    41: (("draw", lambda: draw_connecting(6)), "connecting, frame 7"),
    42: (("draw", lambda: draw_connecting(7)), "connecting, frame 8"),
    43: (("theme", "weather-clear-night"), "sleep mode"),
    44: (("theme", "help-browser"), "help"),
    45: (("read", 12), "authorization read"),
    46: (("theme", "applications-other"), "missing application window; other applications"),
    47: (("draw", draw_listed_entry), "a listed contact in the address book"),
    48: (("theme", "folder"), "a closed folder of the address book"),
    49: (("theme", "folder-new"), "new folder; an open folder of the address book"),
    50: (("theme", "x-office-address-book"), "address book window; add to the address book"),
    51: (("draw", lambda: draw_overlay("away")), "overlay away"),
    52: (("theme", "mail-message-new"), "e-mail event waiting; mail check window"),
    53: (("read", 52), "e-mail event read"),
    54: (("draw", draw_delivered), "recipient mark: delivered (also over a status)"),
    55: (("draw", draw_failed), "recipient mark: failed"),
    56: (("theme", "go-next"), "recipient mark: sending"),
    57: (("theme", "multimedia-player"), "pager message waiting; pager address window; send my home page"),
    58: (("read", 57), "pager message read"),
    59: (("draw", draw_occupied), "status occupied"),
    60: (("draw", lambda: draw_overlay("occupied")), "overlay occupied"),
    61: (("draw", draw_invisible), "status invisible"),
    62: (("draw", lambda: draw_overlay("invisible")), "overlay invisible"),
    65: (("theme", "list-add"), "put on a list (ignore, invisible, visible)"),
    66: (("theme", "list-remove"), "take off a list (ignore, invisible, visible)"),
    67: (("theme", "mail-forward"), "e-mail notice waiting"),
    68: (("read", 67), "e-mail notice read"),
    69: (("theme", "network-server"), "firewall wizard"),
    70: (("draw", lambda: draw_overlay("lock")), "overlay: messages only from the contact list"),
    73: (("theme", "bookmark-new"), "received links; the program's web pages"),
    74: (("theme", "emblem-readonly"), "security window"),
    77: (("theme", "audio-volume-high"), "broadcast"),
    78: (("theme", "face-smile"), "random chat window; random chat partner"),
    79: (("theme", "address-book-new"), "contacts waiting; users' lists"),
    80: (("read", 79), "contacts read"),
    81: (("draw", draw_free_for_chat), "status free for chat; free chat window"),
    82: (("draw", lambda: draw_overlay("free")), "overlay free for chat"),
    83: (("read", 84), "phone event read"),
    84: (("draw", draw_phone), "phone event waiting; phone windows"),
    87: (("draw", draw_dnd), "status do-not-disturb"),
    88: (("draw", lambda: draw_overlay("dnd")), "overlay do-not-disturb"),
    89: (("theme", "appointment-new"), "reminder waiting; reminder windows; remind now"),
    90: (("read", 89), "reminder read"),
    91: (("draw", draw_na), "status N/A"),
    92: (("draw", lambda: draw_overlay("na")), "overlay N/A"),
    93: (("theme", "applications-system"), "switch to advanced mode"),
    94: (("theme", "format-justify-fill"), "mode choice window; switch to simple mode"),
    95: (("theme", "preferences-desktop-multimedia"), "sound settings window; windows and events"),
    96: (("theme", "x-office-document"), "white pages"),
    97: (("theme", "network-workgroup"), "public chat rooms"),
    100: (("theme", "folder-remote"), "other web directories"),
    101: (("theme", "text-html"), "web directory main page"),
    102: (("theme", "preferences-desktop-theme"), "chat layout window"),
}
ICON_COUNT = 103


def icon(index):
    if index not in ROLES:
        return canvas(16, 16)  # no use: nothing to show
    (how, what), _ = ROLES[index]
    if how == "theme":
        return flatten(theme(what), ICON_PALETTE)
    if how == "read":
        return greyed(icon(what))
    return what()


def icon_sheet():
    pictures = [icon(i) for i in range(ICON_COUNT)]
    seen = {}
    for i in ROLES:
        key = tuple(tuple(r) for r in pictures[i])
        assert key not in seen, "pictures %d and %d are alike" % (seen.get(key, -1), i)
        assert any(c != MAGENTA for r in pictures[i] for c in r), "picture %d is empty" % i
        seen[key] = i
    return [sum((p[y] for p in pictures), []) for y in range(16)]


def role_list():
    return "".join("%d\t%s\n" % (i, ROLES[i][1]) for i in sorted(ROLES))


# ---- Pictures in true colour or 256 colours ----

def theme_picture(name, size):
    return flatten(theme(name, size))


def web_safe(rows, keep=()):
    """At most 216 colours (and the mask and the colours kept), for 8-bit
    pictures."""
    def level(v):
        return min(255, (v + 25) // 51 * 51)
    return [[c if c == MAGENTA or c in keep else tuple(level(v) for v in c) for c in row] for row in rows]


def logo(rows, x, y, k, dots, colours=(SKY, BLUE, GREEN, DARKGREEN)):
    """The program's mark at scale k: two speech balloons, the front one
    holding three dots, each in its own colour (None: not shown)."""
    back, back_edge, front_body, front_edge = colours
    balloon(rows, x, y, x + 10 * k, y + 7 * k, back, back_edge, tail=3 * k)
    if k > 1:
        fill(rows, x + k, y + k, x + 10 * k - k, y + 7 * k - k, back)
    front = (x + 4 * k, y + 5 * k, x + 15 * k, y + 12 * k)
    balloon(rows, *front, front_body, front_edge, tail_left=False, tail=3 * k)
    if k > 1:
        fill(rows, front[0] + k, front[1] + k, front[2] - k, front[3] - k, front_body)
    for n, colour in enumerate(dots):
        if colour:
            dx = x + (7 + 2 * n) * k
            fill(rows, dx, y + 8 * k, dx + max(1, k + k // 2) - 1, y + 8 * k + max(1, k + k // 2) - 1, colour)


MENU_FRAME_WIDTH, MENU_FRAME_HEIGHT = 47, 19


def menu_frame(dots):
    """One picture of the menu button: the mark, a menu's lines and the
    arrow that says it opens upwards."""
    rows = canvas(MENU_FRAME_WIDTH, MENU_FRAME_HEIGHT)
    logo(rows, 2, 1, 1, dots)
    for y in (5, 9, 13):
        fill(rows, 22, y, 34, y + 1, DARK)
    polygon(rows, [(37, 11), (44, 11), (40.5, 6.5)], DARK)
    return rows


def side_by_side(frames):
    return [sum((f[y] for f in frames), []) for y in range(len(frames[0]))]


def menu_button_once():
    """Played once: the dots appear one by one, as when someone types."""
    return side_by_side([menu_frame([WHITE if n < count else None for n in range(3)]) for count in range(4)])


def menu_button_loop():
    """Looping: the three dots rest dim, then each lights in turn."""
    return side_by_side([menu_frame([WHITE if n + 1 == lit else SKY for n in range(3)]) for lit in range(4)])


def add_find_button():
    """The add/find button, up and pressed: a contact, a plus and the magnifier."""
    pictures = []
    for pressed in (False, True, True):
        rows = canvas(74, 20)
        paste(rows, theme_picture("kuser", 16), 14, 2)
        paste(rows, theme_picture("list-add", 16), 29, 2)
        paste(rows, theme_picture("system-search", 16), 44, 2)
        if pressed:
            fill(rows, 14, 18, 59, 18, BLUE)
        pictures.append(rows)
    return side_by_side(pictures)


def web_links():
    """The menu's web links, in the order of the menu-data library's table:
    the community, the daily news, the downloads."""
    return side_by_side([theme_picture(name, 16) for name in ("system-users", "internet-news-reader", "go-bottom")])


def add_find_items():
    """The add/find window's items, in order: find a user, a random chat
    partner, other directories, the home page, the white pages, the chat
    rooms and the users lists."""
    names = ("system-search", "face-smile", "folder-remote", "go-home", "x-office-address-book",
             "internet-group-chat", "system-users")
    return side_by_side([theme_picture(name, 32) for name in names])


def tip_bulb():
    rows = canvas(32, 32, WHITE)
    paste(rows, theme_picture("dialog-information", 32), 0, 0)
    return rows


def about_first():
    rows = canvas(64, 56)
    logo(rows, 0, 2, 4, [WHITE, WHITE, WHITE])
    return web_safe(rows)


def about_second():
    """People talking across the network."""
    rows = canvas(120, 40)
    paste(rows, theme_picture("system-users", 32), 4, 4)
    paste(rows, theme_picture("internet-group-chat", 32), 44, 4)
    paste(rows, theme_picture("internet-web-browser", 32), 84, 4)
    return web_safe(rows)


BANNER = (200, 220, 255)


def tips_banner():
    """A light band with the bulb and a row of balloons: tips on talking."""
    rows = canvas(200, 24, BANNER)
    band = {BANNER}
    for y in range(1, 24):
        for x in range(1, 200):
            shade = 255 - (x * 30 // 200) * 2
            rows[y][x] = (200 * shade // 255, 220 * shade // 255, 255 * shade // 255)
            band.add(rows[y][x])
    paste(rows, theme_picture("dialog-information", 22), 4, 1)
    for n in range(5):
        balloon(rows, 40 + 30 * n, 7, 60 + 30 * n, 16, WHITE, BLUE, tail_left=n % 2 == 0)
        for d in range(3):
            fill(rows, 45 + 30 * n + 4 * d, 11, 46 + 30 * n + 4 * d, 12, BLUE)
    return web_safe(rows, keep=band | {WHITE, BLUE})


def side_picture(names):
    """A wizard's side picture: a tall band, light at the top, with the
    mark and the pictures of what the wizard does."""
    w, h = 88, 200
    rows = canvas(w, h)
    band = set()
    for y in range(h):
        t = (y * 32 // h) / 32
        colour = (int(230 - 150 * t), int(240 - 120 * t), 255)
        band.add(colour)
        rows[y] = [colour] * w
    logo(rows, 8, 10, 4, [WHITE, WHITE, WHITE])
    for n, name in enumerate(names):
        paste(rows, theme_picture(name, 32), 28, 80 + 40 * n)
    return web_safe(rows, keep=band | {WHITE})


def waiting_strip():
    """Played while a window waits for the server: a spot goes round the globe."""
    frames = []
    globe = theme_picture("internet-web-browser", 22)
    for f in range(8):
        rows = canvas(32, 32)
        paste(rows, globe, 5, 5)
        for k in range(8):
            x, y = SPOTS[k]
            disc(rows, x * 2 + 0.5, y * 2 + 0.5, 2.2 if k == f else 1.3, BLUE if k == f else LIGHTGREY)
        frames.append(rows)
    return side_by_side(frames)


def fetching_strip():
    """Played while a user's details are fetched: the magnifier passes over a contact."""
    frames = []
    card = theme_picture("contact-new", 22)
    glass = theme_picture("system-search", 16)
    for f, dx in enumerate([0, 4, 8, 12, 8, 4]):
        rows = canvas(32, 32)
        paste(rows, card, 2, 2)
        paste(rows, glass, 2 + dx, 14)
        frames.append(rows)
    return side_by_side(frames)


def main_icon(size):
    """The program's mark for the desktop, drawn at each size, not scaled."""
    k = max(1, size // 16)
    rows = canvas(size, size)
    logo(rows, (size - 15 * k - 1) // 2, (size - 15 * k) // 2, k, [WHITE, WHITE, WHITE])
    return rows


def menu_strip():
    """The side strip of the menus: the mark on blue, bottom up."""
    w, h = 22, 167
    rows = [[NAVY if y < 100 else STRIPBLUE] * w for y in range(h)]
    logo(rows, 3, h - 22, 1, [WHITE, WHITE, WHITE], ((0, 170, 190), WHITE, (0, 150, 0), WHITE))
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


def ico_image(rows):
    """One image of an icon file: 24 bits, the mask colour's pixels
    transparent."""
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
    return struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0) + xor + mask


def ico(pictures, hotspot=None):
    """An icon file of the pictures, the first the one given when no size
    is asked for; with a hot spot, a cursor of one picture."""
    kind, a, b = (1, 1, 24) if hotspot is None else (2, hotspot[0], hotspot[1])
    images = [ico_image(rows) for rows in pictures]
    offset = 6 + 16 * len(images)
    directory = b""
    for rows, image in zip(pictures, images):
        directory += struct.pack("<BBBBHHII", len(rows[0]) % 256, len(rows) % 256, 0, 0, a, b, len(image), offset)
        offset += len(image)
    return struct.pack("<HHH", 0, kind, len(images)) + directory + b"".join(images)


def write(name, data):
    with open(os.path.join(HERE, name), "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def main():
    write("tip.bmp", bmp24(tip_bulb()))
    write("about-first.bmp", bmp8(about_first()))
    write("about-second.bmp", bmp8(about_second()))
    write("tips-picture.bmp", bmp8(tips_banner()))
    write("registration-side.bmp", bmp8(side_picture(["contact-new", "application-certificate"])))
    write("search-side.bmp", bmp8(side_picture(["system-search", "system-users"])))
    write("menu-button-once.bmp", bmp24(menu_button_once()))
    write("menu-button-loop.bmp", bmp24(menu_button_loop()))
    write("add-find.bmp", bmp24(add_find_button()))
    write("web-links.bmp", bmp24(web_links()))
    write("add-find-items.bmp", bmp24(add_find_items()))
    write("waiting.bmp", bmp24(waiting_strip()))
    write("fetching.bmp", bmp24(fetching_strip()))
    write("main.ico", ico([main_icon(size) for size in (32, 16, 22, 48, 64)]))
    write("shared-icons.bmp", bmp4(icon_sheet(), ICON_PALETTE))
    write("shared-icons.txt", role_list())
    write("menu-strip.bmp", bmp4(menu_strip(), STRIP_PALETTE))
    write("split-side.cur", ico([split_cursor(True)], (16, 16)))
    write("split-stacked.cur", ico([split_cursor(False)], (16, 16)))


if __name__ == "__main__":
    main()

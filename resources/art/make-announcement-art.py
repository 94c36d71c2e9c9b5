#!/usr/bin/env python3
"""Writes the announcements window's pictures (bitmaps 305 to 309) with the
drawing helpers and the theme of make-art.py: the five web links' icons
(what's new, white pages, home page, main page, help), the same pressed,
the column behind them, the frame round a hovered link and the mark."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
art_source = importlib.util.spec_from_file_location("art", os.path.join(HERE, "make-art.py"))
art = importlib.util.module_from_spec(art_source)
art_source.loader.exec_module(art)

# In the order of the link icons' indexes.
LINKS = ["internet-news-reader", "x-office-address-book", "go-home", "internet-web-browser", "help-browser"]
COLUMN = (222, 226, 232)


def link_icons(pressed):
    pictures = []
    for name in LINKS:
        rows = art.canvas(32, 32)
        picture = art.theme_picture(name, 32)
        if pressed:
            picture = [[art.MAGENTA if c == art.MAGENTA else tuple(max(0, v - 40) for v in c) for c in row]
                       for row in picture]
        art.paste(rows, picture, 0, 0)
        pictures.append(rows)
    return art.side_by_side(pictures)


def column():
    rows = art.canvas(70, 228, COLUMN)
    art.fill(rows, 68, 0, 69, 227, art.LIGHTGREY)
    return rows


def hover_frame():
    rows = art.canvas(37, 36)
    for y in range(36):
        for x in range(37):
            if x < 2 or x > 34 or y < 2 or y > 33:
                rows[y][x] = art.SKY
    return rows


def mark():
    rows = art.canvas(34, 28)
    art.logo(rows, 1, 1, 2, [art.WHITE, art.WHITE, art.WHITE])
    return rows


def main():
    art.write("announce-links.bmp", art.bmp24(link_icons(False)))
    art.write("announce-column.bmp", art.bmp24(column()))
    art.write("announce-logo.bmp", art.bmp24(mark()))
    art.write("announce-links-pressed.bmp", art.bmp24(link_icons(True)))
    art.write("announce-hover.bmp", art.bmp24(hover_frame()))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the conversation list's images as PNG files into a folder (resources/Vexaro.bundle):

    default_portrait                        a person on grey: a row whose portrait is unknown
    default_group_portrait                  three people on teal: a group row
    default_discussion_portrait             a speech bubble on blue: a discussion row
    default_collection_portrait             stacked cards of people on amber: all groups
    default_discussion_collection_portrait  two speech bubbles on violet: all discussions
    portrait_kefu                           a headset on green: customer service
    block_notification                      a struck-through grey bell: do not disturb
    message_read_status                     a green tick: the peer has read the last message

Plain Python (zlib only), like make_tab_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_conversation_list_images.py resources/Vexaro.bundle
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_scan_images import coverage  # noqa: E402
from make_tab_images import arc, disc, polyline, rounded_rect, union  # noqa: E402

PORTRAIT = 56  # points: the portraits are shown at the list's portrait size, masked round
WHITE = (255, 255, 255)


def person(cx, cy, size):
    # A head and the shoulders below it, size points tall.
    s = size / 30.0
    head = disc(cx, cy - 6 * s, 6 * s)
    shoulders = lambda x, y: (y >= cy + 3 * s and y <= cy + 15 * s  # noqa: E731
                              and ((x - cx) / (11 * s)) ** 2 + ((y - (cy + 15 * s)) / (12 * s)) ** 2 <= 1)
    return union(head, shoulders)


def bubble(x0, y0, x1, y1):
    body = lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and rounded_rect(  # noqa: E731
        x0, y0, x1, y1, 5, width=2 * max(x1 - x0, y1 - y0))(x, y)
    tail = polyline([(x0 + 6, y1), (x0 + 3, y1 + 6), (x0 + 12, y1)], width=3)
    return union(body, tail)


def tile(background, glyph, side=PORTRAIT, colour=WHITE):
    # A square of the background colour with the glyph in colour, anti-aliased by coverage.
    width, height, glyph_pixel = coverage(glyph, side, side, colour)

    def pixel(px, py):
        a = glyph_pixel(px, py)[3] / 255
        return (*[int(b + (w - b) * a + 0.5) for b, w in zip(background, colour)], 255)

    return width, height, pixel


def images():
    c = PORTRAIT / 2
    yield "default_portrait", tile((190, 196, 204), person(c, c + 2, 34))
    yield "default_group_portrait", tile((19, 181, 177), union(
        person(c - 13, c + 6, 20), person(c + 13, c + 6, 20), person(c, c + 1, 26)))
    yield "default_discussion_portrait", tile((74, 144, 226), bubble(14, 15, 42, 36))
    cards = union(rounded_rect(12, 12, 44, 44, 4, width=2.2), polyline([(16, 8), (40, 8)], width=2.2),
                  person(c, c + 4, 20))
    yield "default_collection_portrait", tile((240, 165, 40), cards)
    yield "default_discussion_collection_portrait", tile((140, 100, 210), union(
        bubble(10, 12, 34, 30), bubble(24, 24, 46, 40)))
    headset = union(arc(c, c + 2, 15, 180, 360, width=3.2), rounded_rect(10, 28, 17, 40, 2, width=7),
                    rounded_rect(39, 28, 46, 40, 2, width=7), polyline([(43, 40), (43, 46), (33, 47)], width=2.4),
                    disc(32, 47, 2.6), person(c, c + 6, 18))
    yield "portrait_kefu", tile((60, 179, 113), headset)
    bell = union(arc(7, 7.5, 4, 180, 360, width=1.4), polyline([(3, 7.5), (3, 10.5), (1.5, 11.5), (12.5, 11.5),
                                                                    (11, 10.5), (11, 7.5)], width=1.4),
                 disc(7, 12.6, 1.2), polyline([(1.5, 1.5), (12.5, 12.5)], width=1.4))
    yield "block_notification", coverage(bell, 14, 14, (160, 160, 160))
    yield "message_read_status", coverage(
        polyline([(1.5, 5.2), (4, 7.8), (8.8, 2.4)], width=1.6), 10, 10, (46, 170, 80))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    for name, (width, height, pixel) in images():
        write_png(os.path.join(folder, name + ".png"), width, height, pixel)


if __name__ == "__main__":
    main()

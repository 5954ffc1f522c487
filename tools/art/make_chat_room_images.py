#!/usr/bin/env python3
"""Draws the chat rooms' pictures as PNG files:

    resources/chat_popular     the popular mark of a room category: a white flame on red, 16 by 16
    resources/chat_checkbox, chat_checkbox_selected
                               the chat-room form's agreement box, 22 by 22: a grey rounded square,
                               and a red round with a white tick
    sandbox/data/web/Images/class-gold, class-diamond, class-jade, class-design
                               the demo industry classes' pictures, 80 by 80: a ring, a cut stone,
                               a bangle and a pencil, white on the class's colour

Plain Python (zlib only), like make_chat_images.py, from the checkout's root:
    python3 tools/art/make_chat_room_images.py
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_tab_images import disc, polyline, ring, rounded_rect, union  # noqa: E402

SAMPLES = 4
WHITE = (255, 255, 255)


def draw(path, size, background, shape):
    def pixel(px, py):
        hits = 0
        inside = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = px + (sx + 0.5) / SAMPLES
                y = py + (sy + 0.5) / SAMPLES
                inside += disc(size / 2, size / 2, size / 2)(x, y)
                hits += shape(x, y)
        total = SAMPLES * SAMPLES
        mix = hits / total
        colour = tuple(round(b + (w - b) * mix) for b, w in zip(background, WHITE))
        return colour + (round(255 * inside / total),)

    write_png(path, size, size, pixel)


def gold_ring():
    return union(ring(40, 46, 18, width=6), polyline([(32, 24), (40, 16), (48, 24), (32, 24)], width=4))


def diamond():
    outline = polyline([(20, 32), (30, 20), (50, 20), (60, 32), (40, 62), (20, 32)], width=4)
    return union(outline, polyline([(20, 32), (60, 32)], width=3), polyline([(33, 32), (40, 62), (47, 32)], width=3))


def bangle():
    return union(ring(40, 40, 20, width=8))


def pencil():
    return union(polyline([(24, 56), (54, 26)], width=9), polyline([(20, 60), (24, 56)], width=4))


def flame():
    return union(disc(8, 10, 3.5), polyline([(8, 3), (5.5, 8), (10.5, 8), (8, 3)], width=2.5))


def draw_plain(path, size, colour, shape):
    def pixel(px, py):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                hits += shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
        return colour + (round(255 * hits / (SAMPLES * SAMPLES)),)

    write_png(path, size, size, pixel)


def main():
    root = os.getcwd()
    draw_plain(os.path.join(root, "resources", "chat_checkbox.png"), 22, (170, 170, 176),
               rounded_rect(3, 3, 19, 19, 3, width=1.6))
    box = os.path.join(root, "resources", "chat_checkbox_selected.png")
    tick = polyline([(7, 11), (10, 14.5), (15.5, 7.5)], width=2.2)
    draw(box, 22, (232, 64, 52), tick)
    draw(os.path.join(root, "resources", "chat_popular.png"), 16, (232, 64, 52), flame())
    images = os.path.join(root, "sandbox", "data", "web", "Images")
    for name, colour, shape in (
        ("class-gold", (214, 168, 52), gold_ring()),
        ("class-diamond", (88, 150, 214), diamond()),
        ("class-jade", (64, 160, 110), bangle()),
        ("class-design", (160, 96, 180), pencil()),
    ):
        draw(os.path.join(images, name + ".png"), 80, colour, shape)


if __name__ == "__main__":
    sys.exit(main())

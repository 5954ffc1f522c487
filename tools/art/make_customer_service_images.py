#!/usr/bin/env python3
"""Draws the customer-service dialogs' images as PNG files into resources/Vexaro.bundle, at
twice their size in points (the buttons stretch their backgrounds to their frames):

    custom_service_evaluation_star          an unlit star: a grey outline (42 x 40)
    custom_service_evaluation_star_hover    a lit star: filled gold
    custom_service_star_selected            the star a button starts with: filled orange
    custom_service_evaluation_yes[_hover]   "solved": a check mark on a light key, white on teal
    custom_service_evaluation_no[_hover]    "not solved": a cross, white on orange (85 x 50)

Plain Python (zlib only):
    python3 tools/art/make_customer_service_images.py resources/Vexaro.bundle
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_position_page_images import inside, star_points  # noqa: E402
from make_tab_images import polyline  # noqa: E402

SCALE = 2
SAMPLES = 4
GREY = (190, 190, 190)
GOLD = (245, 180, 30)
ORANGE = (240, 130, 40)
TEAL = (19, 181, 177)
LIGHT = (238, 238, 238)
WHITE = (255, 255, 255)


def coverage(shape, px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            hits += shape((px + (sx + 0.5) / SAMPLES) / SCALE, (py + (sy + 0.5) / SAMPLES) / SCALE)
    return hits / (SAMPLES * SAMPLES)


def draw_star(path, colour, filled):
    points = star_points(21, 21, 17, 7)
    outline = polyline(points, width=1.8, closed=True)
    shape = (lambda x, y: inside(x, y, points) or outline(x, y)) if filled else outline
    write_png(path, 42 * SCALE, 40 * SCALE, lambda px, py: colour + (round(255 * coverage(shape, px, py)),))


def draw_key(path, background, mark_colour, mark):
    def pixel(px, py):
        c = coverage(mark, px, py)
        return tuple(round(b * (1 - c) + m * c) for b, m in zip(background, mark_colour)) + (255,)

    write_png(path, 85 * SCALE, 50 * SCALE, pixel)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    draw_star(f"{out}/custom_service_evaluation_star.png", GREY, False)
    draw_star(f"{out}/custom_service_evaluation_star_hover.png", GOLD, True)
    draw_star(f"{out}/custom_service_star_selected.png", ORANGE, True)
    check = polyline([(30, 25), (39, 34), (56, 16)], width=4)
    cross = lambda x, y: polyline([(32, 15), (53, 35)], width=4)(x, y) or polyline([(53, 15), (32, 35)], width=4)(x, y)
    draw_key(f"{out}/custom_service_evaluation_yes.png", LIGHT, TEAL, check)
    draw_key(f"{out}/custom_service_evaluation_yes_hover.png", TEAL, WHITE, check)
    draw_key(f"{out}/custom_service_evaluation_no.png", LIGHT, ORANGE, cross)
    draw_key(f"{out}/custom_service_evaluation_no_hover.png", ORANGE, WHITE, cross)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the app's picture placeholders as PNG files into resources/:

    default_company_logo   a building on the default portrait's grey: a company without a logo

The default portrait ("morentouxiang", a figure on a grey disc) stands for a person; a company's
logo sits in a square frame, so its placeholder fills the whole square (a round or rounded frame
cuts it as it cuts a logo) and shows a building in the portrait's colours. A group's placeholder
is the messaging kit's "default_group_portrait" (make_conversation_list_images.py).

Plain Python (zlib only), like make_tab_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_placeholder_images.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_conversation_list_images import tile  # noqa: E402
from make_nav_images import write_png  # noqa: E402

SIDE = 70  # points, as the default portrait: drawn at twice that for the @2x file
GREY = (200, 204, 208)  # the default portrait's disc
LIGHT = (245, 245, 245)  # and its figure


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def building():
    """A tower with rows of windows and a door, a lower wing at its right, on a ground line."""
    tower, wing, ground = box(22, 15, 41, 55), box(41, 29, 51, 55), box(16, 55, 55, 57.5)
    windows = [box(x, y, x + 3, y + 3.5) for x in (25, 30, 35) for y in (19, 25, 31, 37, 43)]
    windows += [box(44.5, y, 47.5, y + 3.5) for y in (33, 39, 45)]
    door = box(28.5, 48.5, 34.5, 55)

    def inside(x, y):
        if not (tower(x, y) or wing(x, y) or ground(x, y)):
            return False
        return ground(x, y) or not (door(x, y) or any(w(x, y) for w in windows))

    return inside


def images():
    # The whole square in grey, the building in the light colour.
    yield "default_company_logo@2x", tile(GREY, building(), SIDE, LIGHT)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources"
    for name, (width, height, pixel) in images():
        write_png(os.path.join(folder, name + ".png"), width, height, pixel)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the full picture of the demo image message (sandbox/data/files/demo/ring-design.jpg):
the gold ring with a green stone on a warm background that the message's thumbnail shows,
large enough (1200 x 800) for the image preview to be pinched into its details.

Plain Python, drawing with the shapes of make_demo_photos.py (scaled up) and encoding through
libturbojpeg (the libturbojpeg0 package) as it does:
    python3 tools/art/make_demo_ring_design.py sandbox/data/files/demo/ring-design.jpg
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo_photos as photos  # noqa: E402

# The picture's size, and the scale at which make_demo_photos' shapes are drawn into it.
W, H, SCALE = 1200, 800, 3
STONE = (40, 170, 120)


def warm(x, y, w, h):
    # Paper-coloured, lit from the top left, with a faint grain.
    light = 1.04 - 0.12 * math.hypot(x / w - 0.3, y / h - 0.25)
    grain = 2 * math.sin(x * 0.37) * math.sin(y * 0.41)
    return tuple(c * light + grain for c in (250, 238, 225))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "sandbox/data/files/demo/ring-design.jpg"
    shape = photos.ring(W / SCALE / 2, H / SCALE / 2 + 30, STONE)
    rgb = photos.render(W, H, warm, lambda x, y: shape(x / SCALE, y / SCALE))
    with open(out, "wb") as f:
        f.write(photos.jpeg(rgb, W, H))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the covers of the demo public services' articles (640 x 360, the 16:9 of an article
card) as JPEG files into sandbox/data/files/demo/:

    mp-showroom.jpg  黄金行情早报: gold bars before a rising price line on a night-blue ground
    mp-ring.jpg      本周热门职位: the gold ring with a green stone of the demo's chat pictures,
                     on warm paper, with its shadow
    mp-jade.jpg      翡翠鉴定入门: a jade bangle and a drop pendant on dark green velvet
    fair-guide.jpg   珠宝展参观指南: the fair's floor plan, its halls in their trades' colours
                     around a walkway, a pin on the recruitment hall

Plain Python, drawing with the shapes and the libturbojpeg encoding of make_demo_photos.py;
each pixel is the mean of 3 x 3 samples, so that edges are smooth at any size the card shows:
    python3 tools/art/make_article_covers.py sandbox/data/files/demo
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo_photos as photos  # noqa: E402

W, H = 640, 360
SAMPLES = 3
GOLD = photos.GOLD


def render(background, shape):
    """Each pixel the mean of SAMPLES x SAMPLES points: the shape's colour where it has one, else
    the background's."""
    rows = bytearray()
    step = 1 / SAMPLES
    for y in range(H):
        for x in range(W):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) * step, y + (sy + 0.5) * step
                    colour = shape(px, py) or background(px, py)
                    for i in range(3):
                        total[i] += colour[i]
            rows += bytes(photos.clamp(c / SAMPLES ** 2) for c in total)
    return rows


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


# --- 黄金行情早报 ---

def night(x, y):
    # Night blue, lighter towards the top right, with a faint grid of a price chart.
    t = min(1.0, math.hypot(x / W - 0.85, y / H - 0.1))
    colour = mix((40, 58, 110), (14, 20, 44), t)
    if (x % 64 < 1.2 or y % 60 < 1.2) and x > 300:
        colour = mix(colour, (90, 110, 160), 0.35)
    return colour


def gold_bars():
    # Three bars seen from the front, two below and one on top: a trapezoid face and a lighter top.
    bars = [(70, 248, 180, 62), (214, 248, 180, 62), (142, 182, 180, 62)]
    prices = [(330, 270), (390, 250), (450, 262), (510, 210), (570, 190), (620, 140)]

    def bar(x, y, left, top, width, height):
        inset = 22
        if not top <= y <= top + height:
            return None
        t = (y - top) / height
        if y < top + 16:  # the top face, narrower at the back
            t = (y - top) / 16
            lo, hi = left + inset * (1 - t) + inset, left + width - inset * (1 - t) - inset
            if lo <= x <= hi:
                return mix((255, 236, 160), (236, 196, 96), t)
            return None
        lo, hi = left + inset * (1 - t), left + width - inset * (1 - t)
        if lo <= x <= hi:
            shade = 0.75 + 0.35 * (1 - abs((x - (lo + hi) / 2) / ((hi - lo) / 2))) - 0.2 * t
            return tuple(c * shade for c in GOLD)
        return None

    def line(x, y):
        for (x0, y0), (x1, y1) in zip(prices, prices[1:]):
            if x0 <= x <= x1:
                yy = y0 + (y1 - y0) * (x - x0) / (x1 - x0)
                if abs(y - yy) < 3.2:
                    return (250, 214, 120)
        for px, py in prices:
            if math.hypot(x - px, y - py) < 7:
                return (255, 240, 190)
        return None

    def draw(x, y):
        for left, top, width, height in reversed(bars):
            colour = bar(x, y, left, top, width, height)
            if colour:
                return colour
        return line(x, y)
    return draw


# --- 本周热门职位 ---

def paper(x, y):
    light = 1.04 - 0.14 * math.hypot(x / W - 0.3, y / H - 0.25)
    return tuple(c * light for c in (250, 238, 225))


def ring_with_shadow():
    scale = 1.5
    cx, cy = W / scale / 2, H / scale / 2 + 34
    ring = photos.ring(cx, cy, (40, 170, 120))

    def draw(x, y):
        colour = ring(x / scale, y / scale)
        if colour:
            return colour
        # A soft shadow under the band, on the paper.
        d = math.hypot((x - W / 2) / 120, (y - (cy + 58) * scale) / 14)
        if d < 1:
            return tuple(c * (0.82 + 0.18 * d) for c in paper(x, y))
        return None
    return draw


# --- 翡翠鉴定入门 ---

JADE_DEEP, JADE_LIGHT = (24, 120, 70), (150, 220, 170)


def jade_colour(angle, across, depth):
    # Translucent green, mottled along the bangle, lit through its middle, with a white highlight.
    mottle = 0.5 + 0.25 * math.sin(angle * 3 + 0.7) + 0.15 * math.sin(angle * 7 + 2.1) + 0.1 * math.sin(angle * 13)
    body = mix(JADE_DEEP, JADE_LIGHT, max(0.0, min(1.0, 0.25 + 0.5 * mottle * math.sin(math.pi * across))))
    glint = max(0.0, 1 - abs(across - 0.3) / 0.12) * max(0.0, math.cos(angle - depth)) ** 8
    return mix(body, (245, 255, 248), 0.8 * glint)


def jade_pieces():
    bx, by, outer, inner = 250, 185, 140, 104   # the bangle, slightly flattened
    px, py = 500, 205                         # the pendant's centre

    def draw(x, y):
        dx, dy = x - bx, (y - by) / 0.82
        r = math.hypot(dx, dy)
        if inner <= r <= outer:
            return jade_colour(math.atan2(dy, dx), (r - inner) / (outer - inner), -2.3)
        # The pendant: a drop hanging from a gold bail.
        if 5 < math.hypot(x - px, y - 101) < 11:
            return photos.shaded(GOLD, x - px, y - 101, 11)
        ty = (y - py) / 95
        if -1 < ty < 1:
            half = 62 * math.sqrt(1 - ty * ty) * (0.6 + 0.4 * (ty + 1) / 2)
            if abs(x - px) < half:
                across = 0.5 + (x - px) / (2 * half)
                return jade_colour(ty * 2, across, -1.2)
        return None
    return draw


# --- 珠宝展参观指南 ---

def floor(x, y):
    # Plan paper, a light grid.
    colour = (244, 240, 230)
    if x % 40 < 1.2 or y % 40 < 1.2:
        colour = mix(colour, (200, 196, 186), 0.5)
    return colour


def fair_plan():
    # Halls 1 to 3 above the walkway, the recruitment hall 9 below it; rounded corners.
    halls = [((60, 50, 230, 150), GOLD), ((250, 50, 410, 150), (88, 170, 120)),
             ((430, 50, 590, 150), (90, 130, 210)), ((250, 210, 590, 320), (214, 92, 84))]

    def inside(x, y, box, radius=14):
        left, top, right, bottom = box
        cx, cy = min(max(x, left + radius), right - radius), min(max(y, top + radius), bottom - radius)
        return math.hypot(x - cx, y - cy) <= radius

    def draw(x, y):
        # The pin over hall 9: a head and its point.
        if math.hypot(x - 420, y - 236) < 16 or (236 <= y <= 272 and abs(x - 420) < (272 - y) * 0.45):
            return (250, 250, 250) if math.hypot(x - 420, y - 236) < 6 else (200, 30, 40)
        for box, colour in halls:
            if inside(x, y, box):
                edge = not inside(x, y, (box[0] + 5, box[1] + 5, box[2] - 5, box[3] - 5), 9)
                return mix(colour, (60, 50, 40), 0.35) if edge else mix(colour, (255, 255, 255), 0.25)
        # The walkway between the halls, and the entrance from the left.
        if 165 <= y <= 195 and x >= 30:
            return (214, 206, 190)
        return None
    return draw


def covers():
    yield "mp-showroom.jpg", night, gold_bars()
    yield "mp-ring.jpg", paper, ring_with_shadow()
    velvet = photos.velvet((22, 46, 36))
    yield "mp-jade.jpg", lambda x, y: velvet(x, y, W, H), jade_pieces()
    yield "fair-guide.jpg", floor, fair_plan()


def main_into(folder):
    for name, background, shape in covers():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(photos.jpeg(render(background, shape), W, H))


def main():
    main_into(sys.argv[1] if len(sys.argv) > 1 else "sandbox/data/files/demo")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the home tabs' shortcut icons as PNG files into resources/: a white sign on a coloured
disc, 40 points across, shown above each shortcut's title as a phone's home grid shows its apps.

    shortcut_viewed         an eye                      谁看过我
    shortcut_interview      a calendar with a tick      面试邀请 (both roles)
    shortcut_nearby         a map pin                   附近职位
    shortcut_recommend      a star                      推荐职位
    shortcut_preview        a page under a lens         简历预览
    shortcut_edit           a pencil on its line        编辑简历
    shortcut_refresh        two arrows in a circle      刷新简历, 刷新职位
    shortcut_share          three linked dots           分享应用 (both roles)
    shortcut_pending        a page with a clock         待处理简历
    shortcut_all_resumes    two pages stacked           全部简历
    shortcut_smart_search   a lens with a bolt          一键智搜
    shortcut_company        an office building          企业信息
    shortcut_positions      a briefcase                 职位管理

Both tabs take their colours from one palette, so that a sign keeps its colour on either.
Plain Python (zlib only), like make_tab_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_shortcut_icons.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_scan_images import polygon  # noqa: E402
from make_tab_images import arc, disc, polyline, ring, rounded_rect, union  # noqa: E402

SIDE = 40  # points
SCALE = 2
SAMPLES = 4  # per axis and pixel: the edges are anti-aliased by coverage
STROKE = 2.0
C = SIDE / 2
WHITE = (255, 255, 255)

BLUE = (74, 144, 226)
ORANGE = (245, 166, 35)
GREEN = (80, 190, 120)
CORAL = (240, 96, 96)
VIOLET = (140, 110, 220)
TEAL = (19, 181, 177)  # the app's theme colour
SKY = (52, 170, 220)
PINK = (236, 100, 150)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def page(x0, y0, x1, y1, lines):
    # A page's outline with a folded top right corner and text lines across it.
    fold = 4
    outline = polyline([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], width=STROKE,
                       closed=True)
    corner = polyline([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], width=STROKE * 0.8)
    rules = [polyline([(x0 + 3, y), (x0 + 3 + length, y)], width=STROKE * 0.8) for y, length in lines]
    return union(outline, corner, *rules)


def eye():
    upper = [(C + dx, C - 6.5 * (1 - (dx / 10.5) ** 2)) for dx in [i * 0.75 for i in range(-14, 15)]]
    lower = [(x, 2 * C - y) for x, y in reversed(upper)]
    return union(polyline(upper + lower[1:-1], width=STROKE, closed=True), disc(C, C, 3.3))


def calendar():
    frame = rounded_rect(11, 12, 29, 29, 2.5, width=STROKE)
    band = polyline([(11, 17), (29, 17)], width=STROKE)
    rings = union(polyline([(15.5, 9.5), (15.5, 13.5)], width=STROKE),
                  polyline([(24.5, 9.5), (24.5, 13.5)], width=STROKE))
    tick = polyline([(15.5, 23), (18.8, 26), (24.5, 20.5)], width=STROKE)
    return union(frame, band, rings, tick)


def pin():
    # The point's sides touch the head's circle.
    head = disc(C, 17, 7.2)
    point = polygon([(13.9, 20.85), (26.1, 20.85), (C, 30.5)])
    return minus(union(head, point), disc(C, 17, 2.8))


def star():
    points = []
    for i in range(10):
        r = 9.8 if i % 2 == 0 else 4.1
        a = math.radians(-90 + 36 * i)
        points.append((C + r * math.cos(a), 21 + r * math.sin(a)))
    return polygon(points)


def lens(cx, cy, r, handle):
    glass = ring(cx, cy, r, width=STROKE)
    d = r / math.sqrt(2)
    stick = polyline([(cx + d, cy + d), (cx + d + handle, cy + d + handle)], width=STROKE * 1.3)
    return union(glass, stick)


def preview():
    sheet = page(11, 9.5, 25, 28.5, [(15, 8), (19, 6)])
    return union(minus(sheet, disc(24.5, 24, 6.2)), lens(24.5, 24, 4.2, 3.4))


def pencil():
    body = polygon([(12, 28), (13, 23.2), (24.2, 12), (28, 15.8), (16.8, 27)])
    nib = polyline([(13.2, 22.6), (17.4, 26.8)], width=1.2)
    cap = polyline([(21.8, 14.4), (25.6, 18.2)], width=1.2)
    base = polyline([(20.5, 29), (28.5, 29)], width=STROKE)
    return union(minus(body, union(nib, cap)), base)


def arrow_head(cx, cy, r, angle):
    # A filled head at angle on the circle, pointing along the clockwise direction.
    a = math.radians(angle)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    tip, half = 4.2, 3.6
    return polygon([(px + tip * tx, py + tip * ty), (px + half * nx, py + half * ny),
                    (px - half * nx, py - half * ny)])


def arrows():
    r = 7.8
    return union(arc(C, C, r, 200, 335, width=STROKE), arc(C, C, r, 20, 155, width=STROKE),
                 arrow_head(C, C, r, 335), arrow_head(C, C, r, 155))


def share():
    ends = [(25.5, 12.5), (14, C), (25.5, 27.5)]
    links = union(*[polyline([a, b], width=STROKE * 0.9) for a, b in zip(ends, ends[1:])])
    return union(links, *[disc(x, y, 3.4) for x, y in ends])


def clock_page():
    sheet = page(10.5, 9.5, 24, 28.5, [(15, 7.5), (19, 5)])
    face = ring(25, 25, 5, width=STROKE * 0.9)
    hands = polyline([(25, 22.2), (25, 25), (27.2, 25)], width=STROKE * 0.8)
    return union(minus(sheet, disc(25, 25, 6.8)), face, hands)


def stacked_pages():
    front = page(11, 13, 25, 30, [(19, 8), (23, 6)])
    back = polyline([(15, 13), (15, 9.5), (29, 9.5), (29, 26), (25, 26)], width=STROKE)
    return union(front, back)


def bolt_lens():
    bolt = polygon([(19.6, 12.8), (14.8, 19.6), (18.2, 19.6), (17.2, 24.4), (22.2, 17.4), (18.8, 17.4)])
    return union(lens(18.5, 18.5, 8, 5), bolt)


def building():
    tower = polyline([(12.5, 29), (12.5, 11), (23.5, 11), (23.5, 29)], width=STROKE)
    wing = polyline([(23.5, 17), (28, 17), (28, 29)], width=STROKE)
    ground = polyline([(10, 29), (30.5, 29)], width=STROKE)
    windows = [rect(x, y, x + 2.2, y + 2.2) for y in (14, 18.5, 23) for x in (15.5, 19)]
    return union(tower, wing, ground, *windows)


def briefcase():
    case = rounded_rect(10.5, 15, 29.5, 28.5, 2.5, width=STROKE)
    handle = polyline([(16, 15), (16, 11.5), (24, 11.5), (24, 15)], width=STROKE)
    seam = polyline([(10.5, 21), (29.5, 21)], width=STROKE)
    clasp = rect(18.2, 19, 21.8, 23.5)
    return union(case, handle, seam, clasp)


ICONS = [
    ("shortcut_viewed", BLUE, eye()),
    ("shortcut_interview", ORANGE, calendar()),
    ("shortcut_nearby", GREEN, pin()),
    ("shortcut_recommend", CORAL, star()),
    ("shortcut_preview", VIOLET, preview()),
    ("shortcut_edit", TEAL, pencil()),
    ("shortcut_refresh", SKY, arrows()),
    ("shortcut_share", PINK, share()),
    ("shortcut_pending", CORAL, clock_page()),
    ("shortcut_all_resumes", BLUE, stacked_pages()),
    ("shortcut_smart_search", VIOLET, bolt_lens()),
    ("shortcut_company", TEAL, building()),
    ("shortcut_positions", GREEN, briefcase()),
]


def icon_pixels(colour, sign):
    # The disc's coverage is the pixel's alpha; the sign's share of it is white.
    background = disc(C, C, C - 0.25)
    step = 1.0 / SAMPLES

    def pixel(px, py):
        inside = signed = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) * step) / SCALE
                y = (py + (sy + 0.5) * step) / SCALE
                if background(x, y):
                    inside += 1
                    signed += sign(x, y)
        if inside == 0:
            return (*colour, 0)
        share = signed / inside
        rgb = [int(c + (w - c) * share + 0.5) for c, w in zip(colour, WHITE)]
        return (*rgb, int(inside / (SAMPLES * SAMPLES) * 255 + 0.5))

    return pixel


def main(resources):
    size = SIDE * SCALE
    for name, colour, sign in ICONS:
        write_png(os.path.join(resources, name + "@2x.png"), size, size, icon_pixels(colour, sign))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_shortcut_icons.py <resources folder>")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Draws the sandbox's demo photo library as JPEG files into a folder (sandbox/data/photos):
one sub-folder per album, the way the device's photo library keeps them.

    戒指/  rings with a coloured stone on velvet
    项链/  pearl and gold necklaces with a pendant
    耳饰/  pairs of drop earrings; ear_03.jpg is stored on its side with an EXIF orientation
           (6: turn right) that shows it upright, as a phone held sideways stores a photo
    手镯/  a hammered gold bangle of the old craft (古法金), a pair of gold bangles, and thin
           silver bangles worn stacked

Plain Python; the JPEG encoding goes through libturbojpeg (the libturbojpeg0 package), loaded
with ctypes. The photos are small (400 x 300) to keep the tree light:
    python3 tools/art/make_demo_photos.py sandbox/data/photos
"""
import ctypes
import ctypes.util
import math
import os
import sys

W, H = 400, 300
QUALITY = 78

GOLD = (222, 178, 82)
SILVER = (205, 210, 218)
PEARL = (240, 236, 226)


def clamp(v):
    return max(0, min(255, int(v + 0.5)))


def velvet(base):
    # Cloth with a soft light from the top left and a gentle weave.
    def pixel(x, y, w, h):
        light = 1.15 - 0.55 * math.hypot(x / w - 0.25, y / h - 0.2)
        weave = 4 * math.sin(x * 0.9) * math.sin(y * 0.9)
        return tuple(c * light + weave for c in base)
    return pixel


def shaded(colour, dx, dy, r):
    # A metal or stone lit from the top left: brighter towards the highlight.
    t = max(0.0, 1 - math.hypot(dx + 0.35 * r, dy + 0.35 * r) / (1.4 * r))
    return tuple(c * (0.55 + 0.6 * t) + 90 * t ** 6 for c in colour)


def ring(cx, cy, stone):
    def draw(x, y):
        # The band: an ellipse annulus; the stone sits on top of it.
        ex, ey = (x - cx) / 70, (y - cy) / 52
        e = math.hypot(ex, ey)
        d = math.hypot(x - cx, y - (cy - 58))
        if d < 26:
            return shaded(stone, x - cx, y - (cy - 58), 26)
        if d < 31:
            return shaded(GOLD, x - cx, y - (cy - 58), 31)
        if 0.82 < e < 1.0:
            return shaded(GOLD, x - cx, y - cy, 70)
        return None
    return draw


def necklace(metal, bead, pendant):
    def draw(x, y):
        # Beads along a hanging curve, a drop pendant at the bottom.
        for i in range(25):
            t = i / 24
            bx = 60 + 280 * t
            by = 40 + 170 * (1 - (2 * t - 1) ** 2)
            if math.hypot(x - bx, y - by) < bead:
                return shaded(metal, x - bx, y - by, bead)
        px, py = 200, 240
        if (x - px) ** 2 / 18 ** 2 + (y - py) ** 2 / 26 ** 2 < 1:
            return shaded(pendant, x - px, y - py, 24)
        return None
    return draw


def earrings(stone):
    def draw(x, y):
        for cx in (110, 190):
            # A hook, a small bead and a teardrop stone.
            if abs(math.hypot(x - cx, y - 70) - 22) < 3 and y < 78:
                return shaded(SILVER, x - cx, y - 70, 22)
            if math.hypot(x - cx, y - 108) < 9:
                return shaded(SILVER, x - cx, y - 108, 9)
            dy = y - 190
            half = 34 * math.sqrt(max(0.0, 1 - (dy / 75) ** 2)) * (0.55 + 0.45 * (dy + 75) / 150)
            if abs(dy) < 75 and abs(x - cx) < half:
                return shaded(stone, x - cx, dy, 40)
        return None
    return draw


def bangle(cx, cy, rx, ry, band, metal, hammered=False):
    """A bangle seen from above at a slant: an elliptic band, lit from the top left; a hammered
    one breaks the light into small facets."""
    def draw(x, y):
        e = math.hypot((x - cx) / rx, (y - cy) / ry)
        if not 1 - band < e < 1:
            return None
        colour = shaded(metal, x - cx, y - cy, rx)
        if hammered:
            facet = 0.9 + 0.2 * (math.sin(x * 0.55) * math.sin(y * 0.7) > 0.2)
            colour = tuple(c * facet for c in colour)
        # The band's rim catches the light.
        across = (e - (1 - band)) / band
        return tuple(c + 45 * max(0.0, 1 - abs(across - 0.35) * 4) for c in colour)
    return draw


def together(*shapes):
    """Shapes over each other, the first on top."""
    def draw(x, y):
        for shape in shapes:
            colour = shape(x, y)
            if colour is not None:
                return colour
        return None
    return draw


def render(w, h, background, shape):
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            colour = shape(x + 0.5, y + 0.5) or background(x, y, w, h)
            rows += bytes(clamp(c) for c in colour)
    return rows


def turned_for_orientation_6(rgb, w, h):
    # Stored on its side (h wide, w high) so that EXIF orientation 6 shows the w x h picture.
    out = bytearray(len(rgb))
    for sy in range(w):
        for sx in range(h):
            x, y = w - 1 - sy, sx
            i = (y * w + x) * 3
            o = (sy * h + sx) * 3
            out[o:o + 3] = rgb[i:i + 3]
    return out


def jpeg(rgb, w, h):
    lib = ctypes.CDLL(ctypes.util.find_library("turbojpeg") or "libturbojpeg.so.0")
    lib.tjInitCompress.restype = ctypes.c_void_p
    lib.tjCompress2.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_int, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                                ctypes.POINTER(ctypes.c_ulong), ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.tjFree.argtypes = [ctypes.c_void_p]
    lib.tjDestroy.argtypes = [ctypes.c_void_p]
    handle = lib.tjInitCompress()
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_ulong(0)
    TJPF_RGB, TJSAMP_420 = 0, 2
    if lib.tjCompress2(handle, bytes(rgb), w, 0, h, TJPF_RGB, ctypes.byref(out), ctypes.byref(size),
                       TJSAMP_420, QUALITY, 0) != 0:
        raise SystemExit("libturbojpeg could not encode")
    data = ctypes.string_at(out, size.value)
    lib.tjFree(out)
    lib.tjDestroy(handle)
    return data


def with_exif_orientation(data, orientation):
    # An APP1 block right after the start marker: a big-endian TIFF header with one entry.
    tiff = (b"MM\x00\x2a\x00\x00\x00\x08" + b"\x00\x01" + b"\x01\x12\x00\x03\x00\x00\x00\x01" +
            bytes([0, orientation, 0, 0]) + b"\x00\x00\x00\x00")
    body = b"Exif\x00\x00" + tiff
    length = len(body) + 2
    return data[:2] + b"\xff\xe1" + bytes([length >> 8, length & 0xFF]) + body + data[2:]


def photos():
    yield "戒指", "ring_01.jpg", velvet((70, 20, 40)), ring(200, 180, (200, 30, 60)), 1
    yield "戒指", "ring_02.jpg", velvet((20, 40, 80)), ring(200, 180, (40, 110, 220)), 1
    yield "戒指", "ring_03.jpg", velvet((30, 60, 40)), ring(200, 180, (60, 200, 110)), 1
    yield "戒指", "ring_04.jpg", velvet((50, 45, 50)), ring(200, 180, (245, 245, 255)), 1
    yield "项链", "necklace_01.jpg", velvet((25, 25, 35)), necklace(PEARL, 9, (240, 240, 250)), 1
    yield "项链", "necklace_02.jpg", velvet((80, 25, 30)), necklace(GOLD, 6, (200, 30, 60)), 1
    yield "项链", "necklace_03.jpg", velvet((20, 50, 70)), necklace(SILVER, 7, (40, 110, 220)), 1
    yield "耳饰", "ear_01.jpg", velvet((60, 30, 70)), earrings((150, 60, 200)), 1
    yield "耳饰", "ear_02.jpg", velvet((30, 30, 30)), earrings((60, 200, 110)), 1
    yield "耳饰", "ear_03.jpg", velvet((70, 50, 20)), earrings((230, 150, 40)), 6
    yield "手镯", "bangle_01.jpg", velvet((70, 20, 30)), bangle(200, 150, 130, 80, 0.2, GOLD, hammered=True), 1
    yield "手镯", "bangle_02.jpg", velvet((25, 40, 60)), together(
        bangle(160, 140, 105, 66, 0.14, GOLD), bangle(245, 165, 105, 66, 0.14, GOLD)), 1
    yield "手镯", "bangle_03.jpg", velvet((45, 40, 60)), together(
        bangle(200, 125, 125, 72, 0.05, SILVER), bangle(200, 150, 125, 72, 0.05, SILVER),
        bangle(200, 175, 125, 72, 0.05, SILVER)), 1


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "sandbox/data/photos"
    for album, name, background, shape, orientation in photos():
        os.makedirs(os.path.join(out, album), exist_ok=True)
        rgb = render(W, H, background, shape)
        if orientation == 6:
            data = with_exif_orientation(jpeg(turned_for_orientation_6(rgb, W, H), H, W), 6)
        else:
            data = jpeg(rgb, W, H)
        with open(os.path.join(out, album, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

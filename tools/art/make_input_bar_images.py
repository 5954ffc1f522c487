#!/usr/bin/env python3
"""Draws the kit's artwork of the chat input bar as PNG files into resources/Vexaro.bundle: the
voice/keyboard switch, the emoji and plus buttons, the hold-to-talk background, the
public-service menu switch, its group mark and pop-up background, and the robot switch.

Plain Python (zlib only), so that the art can be redrawn on any machine:
    python3 tools/art/make_input_bar_images.py resources/Vexaro.bundle
"""
import math
import sys

from make_nav_images import write_png

GREY = (120, 120, 124)
DARK = (60, 60, 64)
TEAL = (19, 181, 177)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def round_rect_dist(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx, qy = abs(px - cx) - ((x1 - x0) / 2 - r), abs(py - cy) - ((y1 - y0) / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def ring(cx, cy, r, w):
    return lambda px, py: abs(math.hypot(px - cx, py - cy) - r) <= w / 2


def disk(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) <= r


def stroke(ax, ay, bx, by, w):
    return lambda px, py: seg_dist(px, py, ax, ay, bx, by) <= w / 2


def arc(cx, cy, r, w, start, end):
    # Degrees, 0 to the right, growing clockwise (y points down).
    def inside(px, py):
        angle = math.degrees(math.atan2(py - cy, px - cx)) % 360
        within = start <= angle <= end if start <= end else angle >= start or angle <= end
        return within and abs(math.hypot(px - cx, py - cy) - r) <= w / 2
    return inside


def box(x0, y0, x1, y1, r):
    return lambda px, py: round_rect_dist(px, py, x0, y0, x1, y1, r) <= 0


def box_edge(x0, y0, x1, y1, r, w):
    return lambda px, py: abs(round_rect_dist(px, py, x0, y0, x1, y1, r)) <= w / 2


def layers(*parts):
    """parts: (colour, [shapes]); later layers paint over earlier ones, 4 x 4 samples a pixel."""
    def pixel(x, y, n=4):
        acc = [0.0, 0.0, 0.0, 0.0]
        for i in range(n):
            for j in range(n):
                px, py = x + (i + 0.5) / n, y + (j + 0.5) / n
                colour = None
                for c, shapes in parts:
                    if any(s(px, py) for s in shapes):
                        colour = c
                if colour:
                    a = colour[3] if len(colour) > 3 else 255
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
        alpha = acc[3] / (n * n)
        if acc[3] == 0:
            return bytes((0, 0, 0, 0))
        return bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
    return pixel


def circled(colour, *inner):
    return layers((colour, [ring(15, 15, 13.5, 1.6)] + list(inner)))


def microphone(colour):
    return circled(colour, box(12, 7, 18, 17.5, 3), arc(15, 14, 6, 1.6, 0, 180), stroke(15, 20, 15, 23, 1.6),
                   stroke(11.5, 23, 18.5, 23, 1.6))


def keyboard(colour, cx=15, cy=15):
    keys = [box(cx - 6.5 + 3.5 * i - 1, cy - 3.5 + 3 * j - 1, cx - 6.5 + 3.5 * i + 1, cy - 3.5 + 3 * j + 1, 0.3)
            for i in range(4) for j in range(2)]
    return [box_edge(cx - 9, cy - 6, cx + 9, cy + 6, 2, 1.4), stroke(cx - 4, cy + 3, cx + 4, cy + 3, 1.4)] + keys


def smiley(colour):
    return circled(colour, disk(11, 12, 1.6), disk(19, 12, 1.6), arc(15, 15, 7, 1.6, 30, 150))


def plus(colour):
    return circled(colour, stroke(15, 8, 15, 22, 1.8), stroke(8, 15, 22, 15, 1.8))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    write_png(f"{out}/chat_setmode_voice_btn_normal.png", 30, 30, microphone(GREY))
    write_png(f"{out}/chat_setmode_voice_btn_selected.png", 30, 30, microphone(DARK))
    write_png(f"{out}/chat_setmode_key_btn_normal.png", 30, 30, circled(GREY, *keyboard(GREY)))
    write_png(f"{out}/chat_setmode_key_btn_selected.png", 30, 30, circled(DARK, *keyboard(DARK)))
    write_png(f"{out}/chatting_biaoqing_btn_normal.png", 30, 30, smiley(GREY))
    write_png(f"{out}/chatting_biaoqing_btn_selected.png", 30, 30, smiley(TEAL))
    write_png(f"{out}/chat_setmode_add_btn_normal.png", 30, 30, plus(GREY))
    for name, fill in (("press_for_audio", (248, 248, 248)), ("press_for_audio_down", (206, 206, 210))):
        write_png(f"{out}/{name}.png", 60, 36,
                  layers((fill, [box(0.5, 0.5, 59.5, 35.5, 4)]), ((164, 164, 164), [box_edge(0.5, 0.5, 59.5, 35.5, 4, 0.8)])))
    write_png(f"{out}/pub_menu.png", 40, 50,
              layers((GREY, [stroke(12, 18 + 7 * i, 28, 18 + 7 * i, 2) for i in range(3)])))
    write_png(f"{out}/pub_input.png", 40, 50, layers((GREY, keyboard(GREY, 20, 25))))
    for name, colour in (("custom_service_switch_to_admin", GREY), ("custom_service_switch_to_admin_hover", TEAL)):
        write_png(f"{out}/{name}.png", 40, 50,
                  layers((colour, [disk(20, 19, 5), arc(20, 35, 9, 2.2, 180, 360), arc(20, 20, 9, 1.6, 180, 360),
                                   box(9.5, 18, 12.5, 24, 1), box(27.5, 18, 30.5, 24, 1)])))
    write_png(f"{out}/public_serive_menu_icon.png", 8, 8,
              layers((GREY, [stroke(1, 1.5 + 2.5 * i, 7, 1.5 + 2.5 * i, 1.1) for i in range(3)])))
    write_png(f"{out}/public_service_submenu_bg.png", 30, 30,
              layers(((255, 255, 255), [box(0.5, 0.5, 29.5, 29.5, 5)]),
                     ((200, 200, 204), [box_edge(0.5, 0.5, 29.5, 29.5, 5, 0.8)])))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the chat tab's pictures as PNG files into resources/:

    no_message           the empty conversation list: a light grey speech bubble with three dots
    chat_createChatroom  the chat tab's create-chat-room button: a white bubble with a plus
    chat_qyzp, chat_ggyw, chat_kfbz, chat_hytj
                         the friends page's service rows: a briefcase, a megaphone, a headset and
                         a person with a plus, white on the row's colour
    chat_addBtn, chat_cancelBtn
                         the friends page's right button: a red plus in a ring, a grey cross
    portrait_kefu        the customer-service users' portrait in the app's own caches (the
                         headset on green of the kit's list, as a plain file of the main bundle)
    infoIcon             the conversation screens' information button: a white "i" in a ring
    groupMember_add, groupMember_remove
                         the owner's tiles after a group's members: a plus and a minus in a
                         grey rounded square as large as a member's portrait

Plain Python (zlib only), like make_tab_images.py:
    python3 tools/art/make_chat_images.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_tab_images import arc, disc, polyline, ring, rounded_rect, union  # noqa: E402
import make_conversation_list_images  # noqa: E402

SCALE = 2
SAMPLES = 4
GREY = (200, 200, 204)
WHITE = (255, 255, 255)


def draw(path, width, height, shape, colour):
    def pixel(px, py):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) / SAMPLES) / SCALE
                y = (py + (sy + 0.5) / SAMPLES) / SCALE
                hits += shape(x, y)
        return colour + (round(255 * hits / (SAMPLES * SAMPLES)),)

    write_png(path, width * SCALE, height * SCALE, pixel)


def no_message():
    # A bubble of 100 by 64 points with its tail at the lower left, three dots inside.
    bubble = rounded_rect(8, 6, 112, 70, 14, width=4)
    tail = polyline([(30, 70), (22, 86), (46, 70)], width=4)
    dots = union(disc(40, 38, 6), disc(60, 38, 6), disc(80, 38, 6))
    return union(bubble, tail, dots)


def create_chatroom():
    # A bubble of 18 by 14 points with its tail at the lower left and a plus inside: 22 by 22.
    bubble = rounded_rect(2, 3, 20, 17, 4, width=1.8)
    tail = polyline([(6, 17), (4, 21), (10, 17)], width=1.8)
    cross = union(polyline([(11, 6.5), (11, 13.5)], width=1.8), polyline([(7.5, 10), (14.5, 10)], width=1.8))
    return union(bubble, tail, cross)


RED = (232, 64, 60)
DARK_GREY = (130, 130, 130)


# The service rows' glyphs: 20 by 20 points, drawn in the middle of a 30-point round portrait.
def briefcase():
    body = rounded_rect(2, 6, 18, 17, 2, width=1.8)
    handle = rounded_rect(7, 3, 13, 6, 1, width=1.6)
    band = polyline([(2, 11), (18, 11)], width=1.4)
    return union(body, handle, band)


def megaphone():
    horn = polyline([(4, 8), (15, 3), (15, 17), (4, 12)], width=1.8, closed=True)
    mouth = rounded_rect(2, 8, 5, 12, 0.5, width=1.6)
    handle = polyline([(6, 12), (8, 17)], width=1.8)
    return union(horn, mouth, handle)


def headset():
    band = arc(10, 11, 7, 180, 360, width=1.8)
    left = rounded_rect(2, 10, 5, 16, 1, width=1.6)
    right = rounded_rect(15, 10, 18, 16, 1, width=1.6)
    mic = polyline([(16, 16), (12, 18.5)], width=1.4)
    return union(band, left, right, mic)


def person_plus():
    head = ring(8, 6, 3.5, width=1.8)
    body = arc(8, 18, 6.5, 180, 360, width=1.8)
    plus = union(polyline([(16, 7), (16, 13)], width=1.8), polyline([(13, 10), (19, 10)], width=1.8))
    return union(head, body, plus)


def add_button():
    return union(ring(11, 11, 9, width=1.8), polyline([(11, 6), (11, 16)], width=2),
                 polyline([(6, 11), (16, 11)], width=2))


def cancel_button():
    return union(polyline([(6, 6), (16, 16)], width=2), polyline([(16, 6), (6, 16)], width=2))


def info_icon():
    # A ring of 18 points across with an "i" inside: 22 by 22.
    ring = rounded_rect(2, 2, 20, 20, 9, width=1.6)
    dot = disc(11, 6.8, 1.3)
    stem = polyline([(11, 9.8), (11, 16)], width=1.9)
    return union(ring, dot, stem)


def member_tile(plus):
    # A rounded square of 46 by 46 points with a sign of 22 points inside: 50 by 50.
    frame = rounded_rect(2, 2, 48, 48, 8, width=1.6)
    sign = [polyline([(14, 25), (36, 25)], width=2.2)]
    if plus:
        sign.append(polyline([(25, 14), (25, 36)], width=2.2))
    return union(frame, *sign)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources"
    draw(os.path.join(folder, "no_message@2x.png"), 120, 92, no_message(), GREY)
    draw(os.path.join(folder, "chat_createChatroom@2x.png"), 22, 22, create_chatroom(), WHITE)
    for name, shape in (("chat_qyzp", briefcase), ("chat_ggyw", megaphone), ("chat_kfbz", headset),
                        ("chat_hytj", person_plus)):
        draw(os.path.join(folder, name + "@2x.png"), 20, 20, shape(), WHITE)
    draw(os.path.join(folder, "chat_addBtn@2x.png"), 22, 22, add_button(), RED)
    draw(os.path.join(folder, "chat_cancelBtn@2x.png"), 22, 22, cancel_button(), DARK_GREY)
    draw(os.path.join(folder, "infoIcon@2x.png"), 22, 22, info_icon(), WHITE)
    draw(os.path.join(folder, "groupMember_add@2x.png"), 50, 50, member_tile(True), DARK_GREY)
    draw(os.path.join(folder, "groupMember_remove@2x.png"), 50, 50, member_tile(False), DARK_GREY)
    for name, (width, height, pixel) in make_conversation_list_images.images():
        if name == "portrait_kefu":
            write_png(os.path.join(folder, "portrait_kefu.png"), width, height, pixel)


if __name__ == "__main__":
    main()

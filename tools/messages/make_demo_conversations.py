#!/usr/bin/env python3
"""Writes the demo world's further conversations into sandbox/data/conversations.json, their
full pictures into sandbox/data/files/demo/ and the portraits of the two companies that chat
with the demo seeker and of the demo group into sandbox/data/web/Portraits/.

What the demo seeker's chat list and conversations show beyond messages.json:
  - the talk with 561207 and the group "800001" gain a message of every kind: texts with web
    addresses, phone numbers and a mail address, a picture whose full image lies on the file
    server, an unheard voice clip, a location with its snapshot and an article;
  - 562310 (a company of companies.json) sent three messages yesterday, all unread;
  - 563418 (another) talked with the seeker days ago, the talk ending in a picture;
  - two followed public services sent articles (make_demo_public_services.py).

"{files}" in a body stands for the file server's "http://host:port"; kqx-sandbox puts its own
address there when it seeds the messages. The voice clips are AMR files made by
make_demo_voice.cpp with the client's own encoder; run that first when they are missing.

Run from the project root: tools/messages/make_demo_conversations.py
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from make_demo_messages import b64, entry, jpeg, map_picture, ring_picture  # noqa: E402
from make_nav_images import write_png  # noqa: E402
from make_demo_public_services import public_service_messages  # noqa: E402

SEEKER, COMPANY, GROUP, VISITOR = "238514", "561207", "800001", "69135588"
BOYA, RUIYU = "562310", "563418"
ROOT = os.path.join(HERE, "..", "..")
DATA = os.path.join(ROOT, "sandbox", "data")
FILE = os.path.join(DATA, "conversations.json")
FILES = os.path.join(DATA, "files", "demo")
PORTRAITS = os.path.join(DATA, "web", "Portraits")


def showroom_picture(bx, by, blocks_x=40, blocks_y=30):
    """A showroom counter: glass cases with gold pieces under a warm ceiling."""
    if by < 6:
        return (250, 236, 210) if (bx // 4) % 2 == 0 else (244, 226, 196)
    if by >= blocks_y - 6:
        return (120, 84, 60)
    case = (bx - 2) % 12
    if case < 9 and 8 <= by < blocks_y - 6:
        if by in (13, 19) and case in (2, 3, 6, 7):
            return (226, 182, 64)
        return (212, 230, 236)
    return (236, 222, 204)


def jade_picture(bx, by, blocks_x=40, blocks_y=30):
    """A jade bangle on dark velvet."""
    cx, cy = (blocks_x - 1) / 2, (blocks_y - 1) / 2
    d = ((bx - cx) ** 2 + ((by - cy) * 1.1) ** 2) ** 0.5
    if 8 <= d <= 11.5:
        shade = int(40 * abs(((bx + by) % 6) - 3) / 3)
        return (60 + shade, 170 + shade // 2, 120 + shade)
    return (48, 36, 56)


def scaled(picture, blocks_x, blocks_y, full_x, full_y):
    """The picture drawn at full_x by full_y blocks, sampled for a smaller thumbnail."""
    return lambda bx, by: picture(bx * full_x // blocks_x, by * full_y // blocks_y)


def portrait(colour, mark):
    """A 96-pixel portrait: a round badge of the company's colour with a light mark inside."""
    def pixel(x, y):
        dx, dy = x - 47.5, y - 47.5
        if dx * dx + dy * dy > 46 * 46:
            return (255, 255, 255, 255)
        if mark(dx, dy):
            return (255, 250, 240, 255)
        return colour + (255,)
    return pixel


def diamond(dx, dy):
    return abs(dx) + abs(dy) * 1.3 <= 24 and not abs(dx) + abs(dy) * 1.3 <= 14


def drop(dx, dy):
    return (dx * dx + (dy - 6) ** 2 <= 18 * 18) or (abs(dx) <= 18 - (6 - dy) * 0.7 and -22 <= dy <= 6)


def people(dx, dy):
    """Three heads and shoulders, the middle one in front: a group's mark."""
    def person(cx, cy, s):
        head = (dx - cx) ** 2 + (dy - cy + 9 * s) ** 2 <= (7 * s) ** 2
        shoulders = dy >= cy and ((dx - cx) / (14 * s)) ** 2 + ((dy - cy - 13 * s) / (13 * s)) ** 2 <= 1
        return head or shoulders
    front = person(0, 2, 1.0)
    # The two behind stop short of the one in front, so that three figures read apart.
    behind = (person(-21, -2, 0.75) or person(21, -2, 0.75)) and not person(0, 2, 1.2)
    return front or behind


def picture_message(sender, kind, target, minutes_ago, picture, name, read=False):
    # The full picture is large (1280 x 960) so that the image preview can be pinched into it.
    full = jpeg(1280, 960, scaled(picture, 160, 120, 40, 30))
    with open(os.path.join(FILES, name), "wb") as f:
        f.write(full)
    thumbnail = b64(jpeg(120, 88, scaled(picture, 15, 11, 40, 30)))
    return entry(sender, kind, target, minutes_ago, "VX:ImgMsg",
                 {"content": thumbnail, "imageUri": "{files}/demo/" + name, "full": True}, read=read)


def voice_message(sender, kind, target, minutes_ago, name, seconds):
    with open(os.path.join(FILES, name), "rb") as f:
        clip = f.read()
    return entry(sender, kind, target, minutes_ago, "VX:VcMsg", {"content": b64(clip), "duration": seconds})


def text(sender, kind, target, minutes_ago, words, read=False):
    return entry(sender, kind, target, minutes_ago, "VX:TxtMsg", {"content": words}, read=read)


def conversations():
    map_thumbnail = b64(jpeg(120, 64, map_picture))
    ring_thumbnail = b64(jpeg(120, 80, ring_picture))
    return [
        # How the talk with the recruiter began.
        text(SEEKER, 1, COMPANY, 47, "您好，我在招聘页看到珠宝设计师的岗位，想了解一下。", read=True),
        text(COMPANY, 1, SEEKER, 46, "您好林小姐，这个岗位还在招，您有黄金或镶嵌类的设计经验吗？", read=True),
        text(SEEKER, 1, COMPANY, 45, "有的，做过两年K金镶嵌款，作品集可以发给您。", read=True),
        # The talk with the recruiter, before the interview invitation of messages.json (45
        # minutes ago), so that its last messages stay as they are.
        text(COMPANY, 1, SEEKER, 44,
             "岗位详情见 https://www.jinhui-jewellery.example.com/jobs/810002?from=app ，公司官网"
             "www.jinhui-jewellery.example.com。有问题打我手机139-0013-9000，或者座机(0755)82345678转8021，"
             "作品集可以发到hr@jinhui-jewellery.example.com。"),
        text(SEEKER, 1, COMPANY, 43, "好的，我记下了。请问面试需要带什么材料吗？"),
        picture_message(COMPANY, 1, SEEKER, 42, showroom_picture, "showroom.jpg"),
        voice_message(COMPANY, 1, SEEKER, 41, "interview-voice.amr", 6),
        entry(COMPANY, 1, SEEKER, 40, "VX:LBSMsg",
              {"longitude": 114.131480, "latitude": 22.584150, "poi": "深圳市罗湖区水贝珠宝产业园B座8楼",
               "content": map_thumbnail}),
        entry(COMPANY, 1, SEEKER, 39, "VX:ImgTextMsg",
              {"title": "面试须知：深圳金辉珠宝", "content": "请携带身份证、作品集和一寸照片，前台登记后到八楼设计中心。",
               "imageUri": "{files}/demo/showroom.jpg",
               "url": "https://www.jinhui-jewellery.example.com/interview"}),
        text(COMPANY, 1, SEEKER, 38, "总机热线400-860-1234，工作日9:00-18:00都有人接。"),
        # The group, before its last message of messages.json (90 minutes ago).
        text(VISITOR, 3, GROUP, 99, "展会的报名页面在 http://www.sz-jewellery-fair.example.com/signup?from=group ，咨询电话020-34561234。"),
        picture_message(COMPANY, 3, GROUP, 98, jade_picture, "bangle.jpg"),
        voice_message(VISITOR, 3, GROUP, 97, "group-voice.amr", 4),
        entry(COMPANY, 3, GROUP, 96, "VX:LBSMsg",
              {"longitude": 114.057868, "latitude": 22.534460, "poi": "深圳会展中心1号馆",
               "content": map_thumbnail}),
        entry(COMPANY, 3, GROUP, 95, "VX:ImgTextMsg",
              {"title": "珠宝展参观指南", "content": "展馆分布、交通路线和招聘专区的开放时间。",
               "imageUri": "{files}/demo/fair-guide.jpg", "url": "http://www.sz-jewellery-fair.example.com/guide"}),
        text(SEEKER, 3, GROUP, 94, "谢谢分享，我也想去看看，有问题发邮件linxiaoyu@example.com给我。"),
        # A company of our own, three unread messages from yesterday.
        text(BOYA, 1, SEEKER, 1442, "林小姐您好，我们是广州番禺铂雅首饰厂，看到您的简历很合适。"),
        text(BOYA, 1, SEEKER, 1441, "我们在招镶嵌设计师，包住宿，月薪9000起。"),
        text(BOYA, 1, SEEKER, 1440, "方便的话请回电020-34561234，找人事部张小姐。"),
        # An older talk that ended in a picture.
        text(SEEKER, 1, RUIYU, 8650, "您好，请问贵工作室还招翡翠雕刻学徒吗？", read=True),
        text(RUIYU, 1, SEEKER, 8640, "招的，先看看我们最近的作品吧。", read=True),
        entry(RUIYU, 1, SEEKER, 8635, "VX:ImgMsg",
              {"content": ring_thumbnail, "imageUri": "{files}/demo/bangle.jpg", "full": True}, read=True),
    ]


def write_portraits():
    write_png(os.path.join(PORTRAITS, BOYA + ".png"), 96, 96, portrait((150, 120, 190), diamond))
    write_png(os.path.join(PORTRAITS, RUIYU + ".png"), 96, 96, portrait((60, 150, 110), drop))
    # The group's own picture shows people, as its placeholder does until it arrives.
    write_png(os.path.join(PORTRAITS, "group-" + GROUP + ".png"), 96, 96, portrait((90, 140, 110), people))


def main():
    os.makedirs(FILES, exist_ok=True)
    messages = conversations() + public_service_messages()
    lines = ",\n".join("    " + json.dumps(m, ensure_ascii=False) for m in messages)
    with open(FILE, "w", encoding="utf-8") as f:
        f.write("{\n  \"messages\": [\n" + lines + "\n  ]\n}\n")
    write_portraits()


if __name__ == "__main__":
    main()

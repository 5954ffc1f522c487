#!/usr/bin/env python3
"""The demo public services' side of sandbox/data/conversations.json (make_demo_conversations.py
appends these messages), with the articles' pictures in sandbox/data/files/demo/ and the services'
portraits in sandbox/data/files/mp/.

The services themselves (names, introductions, who follows them) are kept by the sandbox's
AccountService; here the two with menus send articles to the demo seeker:
  - "kqx-news" (an app public service, conversation type 7): one article, then three together;
  - "kqx-jobs" (a public service, type 8): two articles together, then one.
"{files}" stands for the file server's "http://host:port" and "{pages}" for the backend's, which
serves the article pages under "/mp/articles/<n>.html" (sandbox/PublicServicePages.cpp).
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from make_demo_messages import entry  # noqa: E402
from make_nav_images import write_png  # noqa: E402

SEEKER = "238514"
NEWS, JOBS = "kqx-news", "kqx-jobs"
DATA = os.path.join(HERE, "..", "..", "sandbox", "data")
PICTURES = os.path.join(DATA, "files", "demo")
PORTRAITS = os.path.join(DATA, "files", "mp")

# The portraits' colours, one per demo service of AccountService (its ids).
PORTRAIT_COLOURS = {
    NEWS: (200, 150, 40), JOBS: (40, 110, 190), "kqx-gold": (214, 170, 50), "kqx-jade": (60, 150, 110),
    "kqx-diamond": (120, 170, 220), "kqx-design": (190, 90, 120), "kqx-gia": (90, 90, 160),
    "kqx-artdeco": (30, 30, 30), "kqx-365": (230, 110, 60), "kqx-pearl": (200, 190, 210),
    "kqx-silver": (150, 160, 170), "kqx-service": (220, 60, 60),
    # Followed by nobody: found by a search.
    "kqx-auction": (160, 60, 150), "kqx-academy": (50, 140, 160),
}


def article(title, digest, picture, page):
    return {"title": title, "digest": digest, "picurl": "{files}/demo/" + picture,
            "url": "{pages}/mp/articles/%d.html" % page}


def pictures():
    # The articles' covers are drawn by tools/art/make_article_covers.py.
    import make_article_covers
    make_article_covers.main_into(PICTURES)
    from make_demo_conversations import diamond, portrait
    for service, colour in PORTRAIT_COLOURS.items():
        write_png(os.path.join(PORTRAITS, service + ".png"), 96, 96, portrait(colour, diamond))


def public_service_messages():
    os.makedirs(PICTURES, exist_ok=True)
    os.makedirs(PORTRAITS, exist_ok=True)
    pictures()
    gold = article("黄金行情早报", "今日金价小幅上涨，足金饰品报价每克上调三元。", "mp-showroom.jpg", 1)
    hot = article("本周热门职位", "珠宝设计师、黄金柜台销售、翡翠鉴定师投递最多。", "mp-ring.jpg", 2)
    jade = article("翡翠鉴定入门", "看颜色、看种水、看绺裂：三步认识一块翡翠。", "mp-jade.jpg", 3)
    single = "VX:PSImgTxtMsg"
    multi = "VX:PSMultiImgTxtMsg"
    return [
        entry(NEWS, 7, SEEKER, 200, single, {"articles": [gold]}, read=True),
        entry(NEWS, 7, SEEKER, 80, multi, {"articles": [gold, jade, hot]}),
        entry(JOBS, 8, SEEKER, 150, multi, {"articles": [hot, jade]}, read=True),
        entry(JOBS, 8, SEEKER, 70, single, {"articles": [hot]}),
    ]

#!/usr/bin/env python3
"""Writes the demo messages of every content kind into sandbox/data/messages.json.

The text messages of the file are kept as they are; every other entry is replaced by the list
below. Bodies are written here by hand, as the peers of the messaging service send them: the
thumbnails are small baseline JPEG pictures made of flat 8x8 blocks (encoded below, DC terms
only), the voice clip is the AMR file sandbox/data/files/demo/reply-voice.amr that
make_demo_voice.cpp encodes with the client's own converter. "{files}" in a link stands for the
file server's "http://host:port" (kqx-sandbox puts its address there); the full pictures lie in
sandbox/data/files/demo/.

Run from the project root: tools/messages/make_demo_messages.py
"""
import base64
import json
import os

SEEKER, COMPANY, GROUP, NEWS = "238514", "561207", "800001", "kqx_news"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FILE = os.path.join(ROOT, "sandbox", "data", "messages.json")

# --- JPEG of flat 8x8 blocks: every block carries its DC term only (AC all zero).

LUMA_DC = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
CHROMA_DC = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
# Only the end-of-block code is ever written; the tables still describe the standard AC sets.
LUMA_AC = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA])
CHROMA_AC = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
    0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
    0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5,
    0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA])


def huffman_codes(table):
    counts, symbols = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)  # byte stuffing
                self.acc, self.n = 0, 0

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)
        return bytes(self.out)


def segment(marker, payload):
    return bytes([0xFF, marker]) + (len(payload) + 2).to_bytes(2, "big") + payload


def jpeg(width, height, colour_of_block):
    """A baseline YCbCr 4:4:4 JPEG; colour_of_block(bx, by) gives the (r, g, b) of each 8x8 block."""
    quant = bytes([1] * 64)  # unit steps: the DC term is the block mean times 8, less 1024
    dqt = segment(0xDB, bytes([0]) + quant + bytes([1]) + quant)
    sof = segment(0xC0, bytes([8]) + height.to_bytes(2, "big") + width.to_bytes(2, "big") +
                  bytes([3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    dht = b""
    for klass_id, table in ((0x00, LUMA_DC), (0x10, LUMA_AC), (0x01, CHROMA_DC), (0x11, CHROMA_AC)):
        dht += segment(0xC4, bytes([klass_id]) + bytes(table[0]) + bytes(table[1]))
    sos = segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    dc_codes = [huffman_codes(LUMA_DC), huffman_codes(CHROMA_DC), huffman_codes(CHROMA_DC)]
    eob = [huffman_codes(LUMA_AC)[0], huffman_codes(CHROMA_AC)[0], huffman_codes(CHROMA_AC)[0]]
    bits, previous = Bits(), [0, 0, 0]
    for by in range((height + 7) // 8):
        for bx in range((width + 7) // 8):
            r, g, b = colour_of_block(bx, by)
            y = 0.299 * r + 0.587 * g + 0.114 * b
            cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
            cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
            for c, value in enumerate((y, cb, cr)):
                dc = int(round((value - 128) * 8))
                diff, previous[c] = dc - previous[c], dc
                size = abs(diff).bit_length()
                code, length = dc_codes[c][size]
                bits.put(code, length)
                if size:
                    bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
                bits.put(*eob[c])
    return b"\xFF\xD8" + dqt + sof + dht + sos + bits.flush() + b"\xFF\xD9"


def ring_picture(bx, by, blocks_x=15, blocks_y=10):
    """A gold ring with a green stone on a warm background, in blocks."""
    cx, cy = (blocks_x - 1) / 2, (blocks_y - 1) / 2 + 0.5
    d = ((bx - cx) ** 2 + ((by - cy) * 1.3) ** 2) ** 0.5
    if by <= 2 and abs(bx - cx) <= 1:
        return (40, 170, 120)  # the stone
    if 2.6 <= d <= 3.9:
        return (225, 180, 60)  # the band
    return (250, 238, 225)


def map_picture(bx, by):
    """A map: streets in a grid, a pin in the middle."""
    if (bx, by) in ((7, 4), (7, 3)):
        return (230, 60, 50)
    if bx % 5 == 2 or by % 4 == 1:
        return (255, 255, 255)
    return (236, 232, 220)


def demo_file(name):
    with open(os.path.join(ROOT, "sandbox", "data", "files", "demo", name), "rb") as f:
        return f.read()


def b64(data):
    return base64.b64encode(data).decode("ascii")


def entry(sender, kind, target, minutes_ago, classname, content, read=False):
    item = {"from": sender, "type": kind, "to": target, "minutesAgo": minutes_ago, "classname": classname,
            "content": content}
    if read:
        item["read"] = True
    return item


def demo_messages():
    thumbnail = b64(jpeg(120, 80, ring_picture))
    map_thumbnail = b64(jpeg(120, 64, map_picture))
    article = {"title": "2026深圳国际珠宝展下月开幕", "digest": "水贝珠宝产业园三百余家企业报名参展，现场设招聘专区。",
               "picurl": "https://news.kqx.example/images/home-3.png", "url": "https://news.kqx.example/articles/fair"}
    articles = [article,
                {"title": "珠宝设计师薪资报告", "digest": "一线城市设计师平均月薪上涨百分之八。",
                 "picurl": "https://news.kqx.example/images/hot-2.png",
                 "url": "https://news.kqx.example/articles/salary"},
                {"title": "翡翠鉴定入门课程报名", "digest": "每月开班，名额有限。",
                 "picurl": "https://news.kqx.example/images/hot-3.png",
                 "url": "https://news.kqx.example/articles/course"}]
    return [
        entry(COMPANY, 1, SEEKER, 1380, "VX:ImgMsg",
              {"content": thumbnail, "imageUri": "{files}/demo/ring-design.jpg",
               "full": True}, read=True),
        entry(SEEKER, 1, COMPANY, 1370, "VX:VcMsg", {"content": b64(demo_file("reply-voice.amr")), "duration": 2}, read=True),
        entry(COMPANY, 1, SEEKER, 1360, "VX:LBSMsg",
              {"longitude": 114.133697, "latitude": 22.550655, "poi": "深圳市罗湖区水贝珠宝产业园B座",
               "content": map_thumbnail}, read=True),
        entry(COMPANY, 1, SEEKER, 1350, "VX:ImgTextMsg",
              {"title": "深圳金辉珠宝 2027 校园招聘", "content": "设计、工艺、销售三大方向，欢迎投递。",
               "imageUri": "{files}/demo/campus.jpg",
               "url": "https://www.jinhui-jewellery.example.com/campus"}, read=True),
        entry(COMPANY, 1, SEEKER, 1345, "VX:InfoNtf", {"message": "对方已查看了你的简历"}, read=True),
        entry(COMPANY, 1, SEEKER, 1340, "VX:ContactNtf",
              {"operation": "Request", "sourceUserId": COMPANY, "targetUserId": SEEKER,
               "message": "深圳金辉珠宝请求添加你为联系人"}, read=True),
        entry(COMPANY, 1, SEEKER, 1335, "VX:CmdNtf", {"name": "interview", "data": "{\"positionId\":\"100123\"}"},
              read=True),
        entry(COMPANY, 1, SEEKER, 1330, "VX:ProfileNtf", {"operation": "Update", "data": "{\"nickName\":\"金辉HR\"}"},
              read=True),
        entry(COMPANY, 3, GROUP, 100, "VX:GrpNtf",
              {"operation": "Add", "operatorUserId": COMPANY, "data": "{\"targetUserIds\":[\"238514\"]}",
               "message": "林小姐加入了群聊"}),
        entry(NEWS, 8, SEEKER, 600, "VX:PSImgTxtMsg", {"articles": [article]}),
        entry(NEWS, 8, SEEKER, 300, "VX:PSMultiImgTxtMsg", {"articles": articles}),
    ]


def main():
    # The image message's full picture, ring-design.jpg, is drawn by
    # tools/art/make_demo_ring_design.py, large enough to zoom into.
    with open(os.path.join(ROOT, "sandbox", "data", "files", "demo", "campus.jpg"), "wb") as f:
        f.write(jpeg(240, 160, lambda bx, by: map_picture(bx // 2, by // 2)))
    with open(FILE, encoding="utf-8") as f:
        data = json.load(f)
    texts = [m for m in data["messages"] if m.get("classname", "VX:TxtMsg") == "VX:TxtMsg"]
    data["messages"] = texts + demo_messages()
    lines = ",\n".join("    " + json.dumps(m, ensure_ascii=False) for m in data["messages"])
    with open(FILE, "w", encoding="utf-8") as f:
        f.write("{\n  \"messages\": [\n" + lines + "\n  ]\n}\n")


if __name__ == "__main__":
    main()

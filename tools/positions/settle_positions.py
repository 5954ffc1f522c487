#!/usr/bin/env python3
"""Settles the demo positions of sandbox/data/positions.json against the companies:
    python3 tools/positions/settle_positions.py sandbox/data

make_positions.py wrote the hundred positions of each posting company; their texts, pays and
requirements were since written by hand to fit each title. This script keeps all of that and
does two things, each of which changes nothing on a second run:

- Every company of companies.json that lists no position gets three to seven of its trade, told
  by the end of its name (a jade studio carves and sells jade, a chain sells in its shops, a
  factory makes), at its own address and coordinates, with ids after the last one. A design
  studio, a jewellery factory and a jade studio each seek a 珠宝设计师, so that the demo seeker's
  wish finds positions in the city around her (the device's default position is in Shenzhen)
  before those of other cities. What a title asks (duties, requirements, kind of work) is copied
  from a position of the same title, and its experience, education and pay, a step either way.
- One company never lists two positions under one title: a later position of a title already
  listed says before it what sets it apart, as job boards write titles: its district
  ("福田区修图师") when no earlier one is there, else its kind of work ("兼职修图师") or pay
  ("日结杂工"), else its seniority ("资深修图师"), else where the work is done ("仓库杂工").
  The first one keeps the plain title.
"""
import json
import os
import random
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_positions import CLASSES, WELFARE, companies_in, posting_phone  # noqa: E402

SEED = 20261216

# By the end of a company's name: the titles it always seeks, and those it draws the rest from.
TRADES = [
    ("珠宝设计工作室", ["珠宝设计师"], ["首饰设计师", "3D建模师", "手绘设计师", "设计助理", "珠宝摄影师", "修图师"]),
    ("翡翠工作室", ["珠宝设计师", "玉雕师"], ["翡翠雕刻师", "珠宝鉴定师", "直播主播", "珠宝销售", "抛光工"]),
    ("玉器行", ["玉雕师"], ["翡翠雕刻师", "珠宝鉴定师", "珠宝销售", "导购员", "网店客服"]),
    ("黄金珠宝连锁", ["珠宝销售", "店长"], ["导购员", "副店长", "区域经理", "市场专员", "培训专员", "仓管员"]),
    ("首饰厂", ["珠宝设计师", "起版师"], ["执模工", "镶石工", "抛光工", "倒模工", "质检员", "跟单员"]),
    ("钻石有限公司", ["钻石分级师"], ["钻石采购", "大客户经理", "珠宝销售", "质检员", "电商运营"]),
    ("贵金属制品有限公司", ["生产主管"], ["电金工", "车花工", "抛光工", "质检员", "生产计划员", "仓管员"]),
    ("珠宝有限公司", ["珠宝销售"], ["珠宝设计师", "批发销售", "电商运营", "新媒体运营", "会计", "人事专员"]),
]
# What a title asks, taken from a position of the same title; its experience, education and pay
# then vary a step either way, as two companies' offers for one title do.
TITLE_FIELDS = ["JobClass", "JobDescription", "Requirements", "AcademicRequirements", "ExperienceYear", "Payroll",
                "JobType"]
EXPERIENCE_STEPS = ["应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"]
EDUCATION_STEPS = ["初中", "高中", "中专", "大专", "本科", "硕士"]
# Where the work is done, when nothing else tells two positions of a title apart.
WORKPLACES = ["车间", "门店", "仓库", "展厅", "总部"]
SENIORITY = {"5-7年": "资深", "8-9年": "资深", "10年以上": "资深", "应届毕业生": "应届生", "不限": "初级", "": "初级",
             "1年": "初级", "2年": "中级", "3-4年": "中级"}


def area_of(address):
    """"广东省深圳市罗湖区水贝二路202号" -> "广东-深圳 罗湖区"; "上海市浦东新区..." -> "上海-上海 浦东新区"."""
    def cut(text, ends):
        at = min((text.find(e) for e in ends if text.find(e) > 0), default=-1)
        return (text[:at + 1], text[at + 1:]) if at > 0 else ("", text)
    province, rest = cut(address, "省")
    city, rest = cut(rest, "市")
    district, _ = cut(rest, "区县市")
    return "%s-%s %s" % ((province or city)[:-1], city[:-1], district)


def step_from(ladder, value, rng, steps):
    if value not in ladder:
        return value  # asks nothing ("不限", ""), or off the ladder ("中技")
    at = ladder.index(value) + rng.choice(steps)
    return ladder[max(0, min(len(ladder) - 1, at))]


def varied_pay(pay, rng):
    """"13000-19500元/月" a tenth or two up or down, in round amounts (thousands a month, tens a
    day, yuan an hour), short enough for a list row; "面议" stays."""
    amounts, _, unit = pay.partition("元")
    low, _, high = amounts.partition("-")
    if not (low.isdigit() and high.isdigit()):
        return pay
    factor = rng.choice([0.8, 0.9, 1.0, 1.1, 1.2])
    step = 1000 if unit == "/月" else 10 if unit == "/天" else 1
    rounded = [max(step, int(round(int(v) * factor / step)) * step) for v in (low, high)]
    return "%d-%d元%s" % (rounded[0], max(rounded[1], rounded[0] + step), unit)


def add_trades(companies, positions, rng):
    by_title = {}
    for position in positions:
        by_title.setdefault(position["PostName"], []).append(position)
    known_classes = {sub for _, subs in CLASSES for sub in subs}
    posting = {p["CompanyId"] for p in positions}
    next_id = max(int(p["ID"]) for p in positions) + 1
    for company in companies:
        if company["CompanyId"] in posting:
            continue
        trade = next((t for t in TRADES if company["CompanyName"].endswith(t[0])), None)
        if not trade:
            sys.exit("no trade for %s" % company["CompanyName"])
        _, sought, others = trade
        count = min(rng.randint(3, 7), len(sought) + len(others))
        for title in sought + rng.sample(others, count - len(sought)):
            if title not in known_classes or title not in by_title:
                sys.exit("no position to copy for %s" % title)
            model = rng.choice(by_title[title])
            position = {"ID": str(next_id), "CompanyId": company["CompanyId"], "PostName": title}
            position.update({key: model[key] for key in TITLE_FIELDS})
            position["ExperienceYear"] = step_from(EXPERIENCE_STEPS, model["ExperienceYear"], rng, [-1, 0, 1])
            position["AcademicRequirements"] = step_from(EDUCATION_STEPS, model["AcademicRequirements"], rng,
                                                         [-1, 0, 0])
            position["Payroll"] = varied_pay(model["Payroll"], rng)
            position.update({
                "Area": area_of(company["Address"]),
                "Latitude": "%.6f" % (float(company["Latitude"]) + rng.uniform(-0.004, 0.004)),
                "Longitude": "%.6f" % (float(company["Longitude"]) + rng.uniform(-0.004, 0.004)),
                "Hiring": rng.choice([1, 1, 2, 2, 3, 5]),
                "Welfare": ",".join(rng.sample(WELFARE, rng.randint(2, 5))),
                "PostPhone": posting_phone(company),
                "IsNeedCall": rng.random() < 0.1,
                "DaysAgo": rng.randint(0, 74),
            })
            # The keys in the order of the other positions.
            positions.append({key: position[key] for key in model if key in position})
            next_id += 1


def set_titles_apart(positions):
    listed = {}
    for position in positions:
        names = listed.setdefault(position["CompanyId"], {})
        title = position["PostName"]
        earlier = names.get(title)
        if earlier is None:
            names[title] = [position]
            continue
        district = position["Area"].split(" ")[-1]
        qualifiers = []
        if all(e["Area"] != position["Area"] for e in earlier):
            qualifiers.append(district)
        if position["JobType"] != "全职" and all(e["JobType"] != position["JobType"] for e in earlier):
            qualifiers.append(position["JobType"])
        if position["Payroll"].endswith("元/天"):
            qualifiers.append("日结")
        qualifiers += [SENIORITY[position["ExperienceYear"]], district, position["JobType"]]
        qualifiers += WORKPLACES
        name = next((n for n in (q + title for q in qualifiers) if n not in names), None)
        if not name:
            sys.exit("no title of its own for position %s" % position["ID"])
        position["PostName"] = name
        names[name] = [position]
        earlier.append(position)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: settle_positions.py DATA_FOLDER")
    folder = sys.argv[1]
    companies = companies_in(folder)
    path = os.path.join(folder, "positions.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    add_trades(companies, data["positions"], random.Random(SEED))
    set_titles_apart(data["positions"])
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

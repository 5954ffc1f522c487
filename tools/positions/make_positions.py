#!/usr/bin/env python3
"""Writes the demo positions, hot names and job classes of the sandbox:
    python3 tools/positions/make_positions.py sandbox/data

It reads sandbox/data/companies.json (every position belongs to one of its companies; only the
companies of DISTRICTS post positions, the others are shown only among the recommended
companies) and writes sandbox/data/positions.json:

    {"popularJob":  [{"name": text}, ...],                       the hot names
     "jobtypeList": [{"name": text, "jobtype": [{"name": text}, ...]}, ...],  the classes
     "positions":   [{...}, ...]}

A position holds only its own fields; the backend adds its company's (name, address, type,
size, badge ...) when it answers, so that the two files cannot disagree. Beside the fields of
a position list item it has "DaysAgo": its publication, in whole days before the sandbox
starts (the backend turns it into a date by the sandbox's clock), and "JobClass": the class
its title belongs to.

The output depends only on the companies and the seed: running it again gives the same file.

Choices:
- About twenty classes; "珠宝设计" has seven sub-classes (two rows of the grid, the last one
  with a filler) and "其他" none. Titles are sub-class names, or "珠宝学徒"/"杂工" for "其他".
- Pay: monthly ("4000-6000元/月", a few "面议"), daily ("150-200元/天") and hourly
  ("20-30元/小时"), each amount a whole number of yuan; one yearly pay among POSTED.
- Kinds of work, working years, education come from the app's option lists (KQArrayConst);
  an empty requirement is one the app shows as "不限".
- Areas are "province-city district" ("广东-深圳 福田区"); coordinates are BD-09, most
  positions in the company's own district and within a few kilometres of it, the others in
  neighbouring districts of the same city.
- Contact numbers ("PostPhone") are the company's "Tel" as the posting form accepts them:
  digits only, several joined by "、" (a landline's "-" goes).
- Publication 0 to 74 days before the start, so that every time window of the search form
  (3, 7, 15, 30, 60 days) keeps some positions and leaves some out.
"""
import json
import os
import random
import sys

SEED = 20261214
PER_COMPANY = 100

HOT_NAMES = ["珠宝设计师", "珠宝销售", "起版师", "镶石工", "店长", "玉雕师", "珠宝鉴定师",
             "电商运营", "导购员", "执模工"]

CLASSES = [
    ("珠宝设计", ["珠宝设计师", "首饰设计师", "3D建模师", "手绘设计师", "包装设计师", "陈列设计师",
               "设计助理"]),
    ("起版制作", ["起版师", "雕蜡师", "倒模工", "执模工"]),
    ("镶嵌工艺", ["镶石工", "微镶工", "配石员"]),
    ("表面处理", ["抛光工", "电金工", "车花工", "喷砂工"]),
    ("玉石雕刻", ["玉雕师", "翡翠雕刻师", "琥珀雕刻师"]),
    ("珠宝鉴定", ["珠宝鉴定师", "钻石分级师", "质检员"]),
    ("珠宝销售", ["珠宝销售", "导购员", "大客户经理", "批发销售", "电话销售"]),
    ("门店管理", ["店长", "副店长", "区域经理"]),
    ("电商运营", ["电商运营", "直播主播", "网店客服", "电商美工"]),
    ("市场营销", ["市场专员", "品牌策划", "新媒体运营"]),
    ("采购供应", ["原石采购", "钻石采购", "供应链专员"]),
    ("生产管理", ["生产主管", "跟单员", "生产计划员"]),
    ("仓储物流", ["仓管员", "物流专员"]),
    ("财务", ["会计", "出纳", "财务主管"]),
    ("人力行政", ["人事专员", "行政前台", "招聘专员"]),
    ("摄影修图", ["珠宝摄影师", "修图师"]),
    ("培训教育", ["珠宝讲师", "培训专员"]),
    ("技术研发", ["工艺工程师", "设备维修"]),
    ("安保押运", ["保安", "押运员"]),
    ("其他", []),
]
OTHER_TITLES = ["珠宝学徒", "杂工"]

# Districts per company: (area, BD-09 latitude, BD-09 longitude); the first is the company's own.
DISTRICTS = {
    "561207": [("广东-深圳 罗湖区", 22.58415, 114.13148), ("广东-深圳 福田区", 22.54680, 114.06210),
               ("广东-深圳 南山区", 22.53960, 113.94230), ("广东-深圳 龙岗区", 22.72690, 114.25440)],
    "562310": [("广东-广州 番禺区", 22.91583, 113.33871), ("广东-广州 海珠区", 23.08930, 113.32460),
               ("广东-广州 天河区", 23.13090, 113.36830), ("广东-广州 越秀区", 23.13480, 113.27280)],
    "563418": [("上海-上海 黄浦区", 31.23354, 121.49762), ("上海-上海 静安区", 31.23530, 121.45530),
               ("上海-上海 徐汇区", 31.19450, 121.44310), ("上海-上海 浦东新区", 31.22810, 121.55040)],
}

WORK_TYPES = ["全职", "兼职", "实习"]
EXPERIENCE = ["", "应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"]
EDUCATION = ["", "初中", "高中", "中专", "大专", "本科", "硕士"]
WELFARE = ["五险一金", "包吃住", "包住", "年终奖", "带薪年假", "节日福利", "员工折扣", "定期体检",
           "交通补贴", "周末双休", "绩效奖金"]


def monthly(rng):
    low = rng.choice([3000, 3500, 4000, 4500, 5000, 6000, 7000, 8000, 10000, 12000, 15000])
    return "%d-%d元/月" % (low, low + rng.choice([1000, 2000, 3000, 5000]))


def daily(rng):
    low = rng.choice([80, 100, 120, 150, 180, 200, 250])
    return "%d-%d元/天" % (low, low + rng.choice([20, 50, 100]))


def hourly(rng):
    low = rng.choice([15, 18, 20, 25, 30, 40])
    return "%d-%d元/小时" % (low, low + rng.choice([5, 10, 15]))


def texts(job_class, title):
    duties = ("1. 负责%s相关工作，按公司标准完成每日任务；\n2. 配合团队完成%s类项目；\n"
              "3. 遵守公司贵金属与宝石的保管制度。") % (title, job_class)
    needs = ("1. 对珠宝首饰行业有兴趣，工作认真细致；\n2. 有%s经验者优先；\n"
             "3. 能吃苦耐劳，服从安排。") % title
    return duties, needs


# The demo company's newest positions as its own position list shows them: how often viewed,
# whether it is still recruiting (a position without "PostStatus" is open), and a few pays and
# kinds of work that the generator does not make (a yearly pay, an internship). How many applied
# and how many wait unopened the sandbox counts from the applications. Applied after the
# generator, so that every other position stays as it was.
POSTED = {
    "810026": {"PostStatus": "1", "ReadCount": 186},
    "810030": {"PostStatus": "1", "ReadCount": 97,
               "Payroll": "100000-200000元/年"},
    "810007": {"PostStatus": "2", "ReadCount": 140},
    "810049": {"PostStatus": "1", "ReadCount": 35},
    "810064": {"PostStatus": "1", "ReadCount": 88},
    "810054": {"PostStatus": "2", "ReadCount": 21},
    "810008": {"PostStatus": "1", "ReadCount": 30, "JobType": "实习"},
    "810012": {"PostStatus": "1", "ReadCount": 52,
               "PostPhone": "075582345678、13900139000", "PostEmail": "hr@jinhui-jewellery.example.com"},
}


def posting_phone(company):
    """The company's numbers as the posting form takes them (digits, several joined by "、"):
    the position form starts from the company's "Tel" and accepts nothing else."""
    numbers = ("".join(c for c in part if c.isdigit()) for part in company.get("Tel", "").split("、"))
    return "、".join(number for number in numbers if number)


def make(companies):
    rng = random.Random(SEED)
    positions = []
    next_id = 810001
    for company in companies:
        company_id = company["CompanyId"]
        districts = DISTRICTS[company_id]
        for _ in range(PER_COMPANY):
            job_class, subs = rng.choice(CLASSES)
            title = rng.choice(subs) if subs else rng.choice(OTHER_TITLES)
            area, lat, lng = districts[0] if rng.random() < 0.6 else rng.choice(districts[1:])
            kind = rng.random()
            if kind < 0.55:
                pay, work = monthly(rng), rng.choice(["全职", "全职", "全职", "实习"])
            elif kind < 0.60:
                pay, work = "面议", "全职"
            elif kind < 0.82:
                pay, work = daily(rng), rng.choice(["兼职", "兼职", "全职"])
            else:
                pay, work = hourly(rng), rng.choice(["兼职", "实习"])
            duties, needs = texts(job_class, title)
            positions.append({
                "ID": str(next_id),
                "CompanyId": company_id,
                "PostName": title,
                "JobClass": job_class,
                "Area": area,
                "Latitude": "%.6f" % (lat + rng.uniform(-0.03, 0.03)),
                "Longitude": "%.6f" % (lng + rng.uniform(-0.03, 0.03)),
                "Payroll": pay,
                "JobType": work,
                "ExperienceYear": rng.choice(EXPERIENCE),
                "AcademicRequirements": rng.choice(EDUCATION),
                "Hiring": rng.choice([0, 1, 1, 2, 2, 3, 5, 10]),
                "Welfare": ",".join(rng.sample(WELFARE, rng.randint(2, 5))),
                "JobDescription": duties,
                "Requirements": needs,
                "PostPhone": posting_phone(company),
                "IsNeedCall": rng.random() < 0.1,
                "DaysAgo": rng.randint(0, 74),
            })
            next_id += 1
    for position in positions:
        position.update(POSTED.get(position["ID"], {}))
    return {
        "popularJob": [{"name": name} for name in HOT_NAMES],
        "jobtypeList": [{"name": name, "jobtype": [{"name": sub} for sub in subs]} for name, subs in CLASSES],
        "positions": positions,
    }


def companies_in(folder):
    with open(os.path.join(folder, "companies.json"), encoding="utf-8") as f:
        return json.load(f)["companies"]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_positions.py DATA_FOLDER")
    folder = sys.argv[1]
    companies = companies_in(folder)
    posting = [c for c in companies if c["CompanyId"] in DISTRICTS]
    missing = sorted(set(DISTRICTS) - {c["CompanyId"] for c in posting})
    if missing:
        sys.exit("companies.json lacks the posting companies %s" % ", ".join(missing))
    with open(os.path.join(folder, "positions.json"), "w", encoding="utf-8") as f:
        json.dump(make(posting), f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

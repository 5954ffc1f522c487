#!/usr/bin/env python3
"""Writes the demo talent pool of the sandbox: forty seeker resumes beside the demo seeker's,
their portraits and their applications to the demo company's positions:
    python3 tools/resumes/make_talents.py sandbox/data

It rewrites, in sandbox/data:
- resumes.json: the demo seeker's resume (238514) is kept as it is; every other resume is
  replaced by the forty made here (user ids 238601 to 238640, no logins). "popular": true marks
  the dozen that the company home shows as popular talents (the demo seeker among them).
- applications.json: the demo seeker's applications and letters are kept; those of the forty are
  replaced (each applies to one to three positions of the demo company 561207, in every state).
- web/Portraits/<user id>.png: one 96 by 96 portrait for each of the forty.

The output depends only on the seed: running it again gives the same files.

Choices:
- Both genders; birthdays from 1982 to 2004; working years and education from the app's option
  lists (KQArrayConst); salaries monthly, yearly or "面议".
- Some resumes lack work (students and graduates, whose self-introductions claim no work
  either), some education, some a self-introduction; two hide their phone number (IsSecrecy).
- States: 1 not viewed, 2 viewed, 3 pending, 4 invited (interviews from three days before to
  five days after today), 5 interview refused, 6 hired, 7 not suitable, 8 not suitable after
  the interview, 9 not suitable after hiring. About ten are not viewed yet; past interviews are
  partly evaluated by the company.
- "UpdatedDaysAgo": when each resume (the demo seeker's too) was last updated, in whole days
  before the sandbox starts; the company's resume search filters by it.
- applications.json "collected": the resumes the demo company collected, 25 of the forty (not the
  first), each
  "HoursAgo" hours before the demo world started (two at the same hour, to page by time).
"""
import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "art"))
from make_nav_images import write_png  # noqa: E402

COMPANY = "561207"
DEMO_SEEKER = "238514"
FIRST_ID = 238601

SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜"
GIVEN_F = ["婷", "丽娟", "雅琪", "晓燕", "佳怡", "思雨", "梦瑶", "静", "欣怡", "雪梅", "美玲", "倩", "慧敏", "秋月",
           "诗涵", "紫萱", "海燕", "玉兰", "彩霞", "文静"]
GIVEN_M = ["伟", "志强", "建华", "俊杰", "浩然", "子豪", "明辉", "国栋", "文博", "宇航", "家乐", "振宇", "天佑", "立新",
           "晨阳", "少华", "永强", "嘉伟", "德明", "鹏飞"]
AREAS = ["广东省-深圳市-罗湖区", "广东省-深圳市-福田区", "广东省-广州市-番禺区", "广东省-广州市-天河区",
         "上海市-上海市-黄浦区", "浙江省-杭州市-西湖区", "北京市-北京市-东城区", "广东省-东莞市-南城区"]
NATIVE = ["湖南省-长沙市-岳麓区", "江西省-赣州市-章贡区", "广西-桂林市-象山区", "四川省-成都市-武侯区",
          "河南省-郑州市-金水区", "广东省-梅州市-梅江区", "湖北省-武汉市-洪山区", "福建省-莆田市-城厢区"]
WORK_YEARS = ["在读学生", "应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"]
EDUCATION = ["初中", "高中", "中技", "中专", "大专", "本科", "硕士"]
MARITAL = ["未婚", "已婚", "保密"]
JOB_STATUS = ["目前正在找工作", "观望有好的机会再考虑", "目前暂无跳槽打算"]
DUTY = ["随时到岗", "一周内", "一个月内", "三个月内"]
TITLES = ["微镶工", "珠宝鉴定师", "珠宝销售", "首饰设计师", "3D建模师", "抛光工", "店长", "玉雕师", "电商美工",
          "倒模工", "陈列设计师", "仓管员", "网店客服", "镶石工", "设计助理"]
SCHOOLS = [("中国地质大学（武汉）", "宝石及材料工艺学"), ("广州番禺职业技术学院", "珠宝首饰技术与管理"),
           ("深圳职业技术学院", "珠宝首饰设计"), ("桂林理工大学", "宝石学"), ("上海建桥学院", "珠宝首饰设计"),
           ("云南国土资源职业学院", "宝玉石鉴定与加工"), ("北京服装学院", "首饰设计")]
FIRMS = ["深圳金辉珠宝有限公司", "深圳水贝周氏金行", "广州番禺铂雅首饰厂", "上海瑞玉翡翠工作室", "东莞恒信金饰厂",
         "杭州西子珠宝", "北京菜百首饰", "深圳翠华钻石"]
INTROS = ["熟悉黄金、K金首饰的生产流程，做事细致。", "三年门店销售经验，善于与顾客沟通，连续两季度销售冠军。",
          "擅长JewelCAD与Rhino建模，能独立起版。", "持有GIC宝石鉴定证书，熟悉钻石4C分级。",
          "吃苦耐劳，愿意从学徒做起。", "做过电商详情页与直播间布景，会拍摄与修图。"]
# Introductions that tell of years at work, and what a seeker without work says instead.
WORK_INTROS = {"三年门店销售经验，善于与顾客沟通，连续两季度销售冠军。": "性格开朗，善于与顾客沟通，愿意从门店销售做起。"}
EVALUATIONS = ["专业扎实，沟通顺畅，可以考虑。", "经验与岗位匹配，期望薪资偏高。", "动手能力强，态度认真。",
               "表达清楚，但行业经验不足。"]
# The demo company's positions the forty apply to: how many applications each gets, and how many
# of them the company has not viewed yet (the position list shows both).
POSITIONS = {"810026": (12, 3), "810007": (9, 0), "810064": (6, 0), "810030": (4, 0), "810012": (3, 0),
             "810049": (2, 1), "810008": (2, 2), "810001": (4, 2), "810016": (4, 2), "810034": (3, 0),
             "810088": (3, 0), "810010": (2, 0)}
# Texts the seeker sees of each state.
SEEKER_TEXTS = {1: "简历已投递", 2: "简历被查看", 3: "简历被查看", 4: "邀请面试", 5: "已拒绝面试", 6: "已录用",
                7: "不合适", 8: "不合适", 9: "不合适"}
# A position that draws a crowd: enough applications that every company list of them pages (a
# position's resumes above 20, a day's interviews above 10), drawn from their own seed so that
# the applications above stay as they are.
CROWDED_POSITION = "810021"
CROWDED_STATES = [4] * 12 + [2, 3, 3, 6, 7, 2, 3, 8, 9, 5]
CROWDED_INTERVIEW_DAY = 1
# Days since a resume's last update: every window of the search (3, 7, 15, 30, 60 days) keeps some
# resumes and leaves some out.
UPDATE_DAYS = [0, 1, 2, 4, 6, 9, 12, 20, 25, 40, 55, 70, 90]
DEMO_SEEKER_UPDATED_DAYS_AGO = 1
CONTACTS = ["王经理", "陈主管", "李小姐", "赵经理"]
ADDRESS = "广东省深圳市罗湖区水贝珠宝产业园B座8楼"


def portrait(seed, female):
    rng = random.Random(seed)
    bg = (rng.randint(150, 230), rng.randint(160, 230), rng.randint(170, 235))
    shirt = (rng.randint(30, 120), rng.randint(60, 140), rng.randint(90, 180))
    hair = (rng.randint(20, 70),) * 3
    skin = (238, 206, 178)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if (px - 48) ** 2 / 34 ** 2 + (py - 100) ** 2 / 30 ** 2 <= 1:
            return (*shirt, 255)
        head = (px - 48) ** 2 + (py - 40) ** 2
        if head <= 18 ** 2:
            if py < 32 or (female and abs(px - 48) > 13):
                return (*hair, 255)
            return (*skin, 255)
        if female and head <= 22 ** 2 and py < 58:
            return (*hair, 255)
        return (*bg, 255)

    return pixel


def person(index, rng):
    female = index % 2 == 0
    surname = SURNAMES[index % len(SURNAMES)]
    name = surname + (GIVEN_F if female else GIVEN_M)[index % 20]
    years = WORK_YEARS[rng.randrange(len(WORK_YEARS))]
    student = years in ("在读学生", "应届毕业生")
    birth_year = rng.randint(2000, 2004) if student else rng.randint(1982, 1999)
    title = TITLES[index % len(TITLES)]
    kind = index % 5
    salary = "面议" if kind == 4 else (f"{rng.randint(8, 20) * 10000}元/年" if kind == 3
                                      else f"{rng.randint(4, 15) * 1000}元/月")
    user = str(FIRST_ID + index)
    phone = "13%d%08d" % (rng.randint(5, 9), rng.randrange(10 ** 8))
    intro = "" if index % 6 == 5 else INTROS[index % len(INTROS)]
    # Students and graduates list no work: their introduction claims none either.
    if student and intro in WORK_INTROS:
        intro = WORK_INTROS[intro]
    personal = {"RealName": name, "Gender": "0" if female else "1",
                "Birthday": "%d-%02d-%02d" % (birth_year, rng.randint(1, 12), rng.randint(1, 28)),
                "Phone": phone, "NativeLand": NATIVE[rng.randrange(len(NATIVE))],
                "JobStatus": JOB_STATUS[index % 3], "Living": AREAS[index % len(AREAS)], "WorkYears": years,
                "EducationalBackground": EDUCATION[rng.randrange(len(EDUCATION))], "CardType": "身份证",
                "CardId": "", "Email": "", "Salary": salary, "MaritalStatus":
                MARITAL[rng.randrange(3)], "SelfIntroduction": intro, "IsSecrecy": index in (4, 21)}
    objective = {"JobType": "全职" if index % 7 else "兼职", "Area": "-".join(AREAS[index % len(AREAS)].split("-")[:2]),
                 "Position": title, "Salary": salary, "DutyTime": DUTY[index % len(DUTY)],
                 "SelfIntroduction": intro}
    education = []
    if index % 9 != 4:
        school, specialty = SCHOOLS[index % len(SCHOOLS)]
        start = birth_year + 18
        education.append({"StartTime": f"{start}-09", "EndTime": f"{start + 3}-06",
                          "EducationalInstitutions": school, "Specialty": specialty, "SpecialtyDesc": ""})
    work = []
    if not student:
        start = birth_year + 21
        for step in range(1 + index % 3):
            end = min(start + rng.randint(1, 4), 2026)
            work.append({"StartTime": f"{start}-0{rng.randint(1, 9)}",
                         "EndTime": f"{end}-0{rng.randint(1, 9)}" if step < index % 3 else "2026-10",
                         "ExperienceCompany": FIRMS[(index + step) % len(FIRMS)], "Position": title,
                         "ExperienceContent": "负责%s相关工作，按标准完成生产与交付。" % title})
            start = end
            if start >= 2026:
                break
    return user, female, {"UserId": user, "personal": personal, "objective": objective,
                          "educationInfo": education, "workExperienceInfo": work}


def application(rng, position, status, unread_seeker):
    operate = rng.randint(0, 6)
    item = {"PositionId": position, "Status": str(status), "DisposeStatus": SEEKER_TEXTS[status],
            "OperateDaysAgo": operate, "OperateTime": "%02d:%02d:00" % (rng.randint(9, 17), rng.choice([0, 15, 30, 45])),
            "AppliedDaysAgo": operate + rng.randint(0, 4), "Unread": unread_seeker,
            "Picture": "Images/hot-%d.png" % rng.randint(1, 3)}
    if status in (4, 5, 6, 8, 9):
        days = rng.randint(-3, 5) if status == 4 else rng.randint(-3, -1)
        evaluated = status in (6, 8, 9) or (status == 4 and days < 0 and rng.random() < 0.5)
        item["Interview"] = {"DaysFromToday": days, "Time": "%02d:%s:00" % (rng.randint(9, 16), rng.choice(["00", "30"])),
                             "Address": ADDRESS, "Contact": rng.choice(CONTACTS), "Phones": "0755-82345678",
                             "PersonalScore": "", "PersonalEvaluation": "",
                             "EnterpriseScore": str(rng.randint(4, 10)) if evaluated else "",
                             "EnterprisesEvaluation": rng.choice(EVALUATIONS) if evaluated else ""}
    return item


def main(folder):
    rng = random.Random(39)
    resumes_path = os.path.join(folder, "resumes.json")
    with open(resumes_path, encoding="utf-8") as f:
        resumes = json.load(f)
    kept = [r for r in resumes["resumes"] if r["UserId"] == DEMO_SEEKER]
    kept[0]["popular"] = True
    made = []
    # One slot per application: its position and state, handed to the seekers in turn.
    states = [2, 3, 4, 5, 6, 7, 8, 9]
    slots = []
    for position, (delivered, unread) in POSITIONS.items():
        for n in range(delivered):
            slots.append((position, 1 if n < unread else states[len(slots) % len(states)]))
    items_of = [[] for _ in range(40)]
    seeker = 0
    for position, status in slots:
        while any(i["PositionId"] == position for i in items_of[seeker % 40]):
            seeker += 1
        items_of[seeker % 40].append(application(rng, position, status, status != 1 and rng.random() < 0.3))
        seeker += 1
    crowd_rng = random.Random(41)
    for index, status in enumerate(CROWDED_STATES):
        item = application(crowd_rng, CROWDED_POSITION, status, status != 4 and crowd_rng.random() < 0.3)
        if status == 4:
            item["Interview"]["DaysFromToday"] = CROWDED_INTERVIEW_DAY
        items_of[index].append(item)
    applications = []
    for index in range(40):
        user, female, resume = person(index, rng)
        if index % 3 == 1 and sum(1 for r in made if r.get("popular")) < 11:
            resume["popular"] = True
        made.append(resume)
        write_png(os.path.join(folder, "web", "Portraits", user + ".png"), 96, 96, portrait(index, female))
        applications.append({"UserId": user, "items": items_of[index]})
    # When each resume was last updated, in whole days before the sandbox starts (the resume
    # search's time windows read it); drawn on its own, so that nothing above depends on it.
    updates = random.Random(42)
    kept[0]["UpdatedDaysAgo"] = DEMO_SEEKER_UPDATED_DAYS_AGO
    for resume in made:
        resume["UpdatedDaysAgo"] = updates.choice(UPDATE_DAYS)
    resumes["resumes"] = kept + made
    with open(resumes_path, "w", encoding="utf-8") as f:
        json.dump(resumes, f, ensure_ascii=False, indent=1)
        f.write("\n")

    apps_path = os.path.join(folder, "applications.json")
    with open(apps_path, encoding="utf-8") as f:
        apps = json.load(f)
    apps["applications"] = [a for a in apps["applications"] if a["UserId"] == DEMO_SEEKER] + applications
    # Drawn after everything else, so the resumes and applications do not depend on it.
    collectors = random.Random(40)
    # 238601 is left out: the demo collects it anew.
    picked = collectors.sample(range(1, 40), 25)
    hours = sorted(collectors.sample(range(1, 24 * 60), 24))
    hours.insert(5, hours[5])
    apps["collected"] = [{"CompanyId": COMPANY,
                          "items": [{"UserId": str(238601 + i), "HoursAgo": h} for i, h in zip(picked, hours)]}]
    with open(apps_path, "w", encoding="utf-8") as f:
        json.dump(apps, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sandbox/data")

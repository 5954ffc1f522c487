#!/usr/bin/env python3
"""Writes the city chooser's lists "cityKey" and "cityDic" into resources/ from the cities of
the area picker's "KKPickerProvice" and "KKPickerCity" (which it only reads):
    python3 tools/areas/make_city_lists.py resources

"cityKey" is an array of the section keys in display order: the capital letters A to Z that
begin a city's pinyin. "cityDic" maps each key to its cities, in the order of their pinyin.

Rules:
- A city is named as the located city is shown: without one trailing "市" (深圳市 -> 深圳);
  other names (自治州, 地区, 盟, 县) stay whole.
- Hong Kong and Macao are listed as themselves (香港, 澳门), not by their parts.
- The pinyin comes from ICU's Han-Latin transliteration (`uconv`, package icu-devtools).
  Where it reads a city's first character with another sound than the place name has, the
  place's reading in READINGS below wins.
"""
import os
import subprocess
import sys
import unicodedata

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_area_lists import load_plist, write_plist  # noqa: E402

# First characters that ICU reads otherwise in these place names.
READINGS = {
    "长": "chang",  # 长沙, 长春, 长治
    "厦": "xia",  # 厦门
    "六": "lu",  # 六安, 六盘水
    "蚌": "beng",  # 蚌埠
    "乐": "le",  # 乐山, 乐东
    "单": "shan",  # 单县
    "莘": "shen",
    "大": "da",
    "沈": "shen",
    "朝": "chao",  # 朝阳
    "盖": "gai",
}

WHOLE = {"香港特别行政区": "香港", "澳门特别行政区": "澳门"}


def shown_name(city):
    return city[:-1] if city.endswith("市") and len(city) > 2 else city


def pinyin_of(names):
    """Plain lower-case pinyin without tone marks for each name."""
    text = "\n".join(names) + "\n"
    out = subprocess.run(["uconv", "-x", "Han-Latin; Latin-ASCII; Lower"], input=text, capture_output=True,
                         text=True, check=True).stdout.split("\n")
    result = {}
    for name, latin in zip(names, out):
        latin = "".join(c for c in unicodedata.normalize("NFKD", latin) if c.isascii())
        reading = READINGS.get(name[0])
        if reading:
            first = latin.split(" ")[0]
            latin = reading + latin[len(first):]
        result[name] = latin.replace(" ", "")
    return result


def main(resources):
    provinces = load_plist(os.path.join(resources, "KKPickerProvice.plist"))
    city_lists = load_plist(os.path.join(resources, "KKPickerCity.plist"))
    names = []
    for province in provinces:
        cities = [WHOLE[province]] if province in WHOLE else city_lists.get(province, [])
        for city in cities:
            name = shown_name(city)
            if name not in names:
                names.append(name)
    readings = pinyin_of(names)
    sections = {}
    for name in sorted(names, key=lambda n: (readings[n], n)):
        key = readings[name][:1].upper()
        if not ("A" <= key <= "Z"):
            sys.exit(f"no letter for {name}: {readings[name]!r}")
        sections.setdefault(key, []).append(name)
    keys = sorted(sections)
    write_plist(os.path.join(resources, "cityKey.plist"), keys)
    write_plist(os.path.join(resources, "cityDic.plist"), {key: sections[key] for key in keys})
    print(f"{len(names)} cities under {len(keys)} letters")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_city_lists.py <resources folder>")
    main(sys.argv[1])

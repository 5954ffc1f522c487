/*
 * Drives the province, city and district picker as a user would, then checks the lists it reads.
 * The picker tests open one with a default address, turn wheels through selectRowByUser, and
 * compare the picker's stored values with what the wheels show. Confirm and cancel are reached by
 * tapping toolbar items 4 and 0, with settle() letting the slide finish before the window or the
 * results are checked. The resource tests read the property lists directly and hold them to the
 * rules the wheels depend on: matching names between levels, and twins that differ only by the 不限
 * row.
 */
#include "Classes/Kit/forms/KKAreaPicker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PickerTesting.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "platform/device/Geocoder.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Gives -1 when no row has the title. The tests pass the result straight to selectRowByUser, so
// the titles they look up must be on the wheel at that moment, after any reload by an earlier
// turn.
int rowOf(ui::PickerView& wheel, int component, const std::string& title) {
    for (int r = 0; r < wheel.numberOfRowsInComponent(component); ++r) {
        if (wheel.titleForRow(r, component) == title) return r;
    }
    return -1;
}

Strings wheelTitles(ui::PickerView& wheel, int component) {
    Strings titles;
    for (int r = 0; r < wheel.numberOfRowsInComponent(component); ++r)
        titles.push_back(wheel.titleForRow(r, component));
    return titles;
}

// An empty wheel reports a negative selected row. It is turned into an empty string here so that
// the result has one entry per wheel and can be compared directly with selectedRowValueArray.
Strings shownValues(ui::PickerView& wheel) {
    Strings values;
    for (int c = 0; c < wheel.numberOfComponents(); ++c) {
        const int row = wheel.selectedRowInComponent(c);
        values.push_back(row < 0 ? std::string() : wheel.titleForRow(row, c));
    }
    return values;
}

// Parts left out stay nullopt rather than becoming empty strings, so address("浙江省") means a
// province and nothing below it.
KKAdrress address(std::optional<std::string> p, std::optional<std::string> c = std::nullopt,
                  std::optional<std::string> a = std::nullopt) {
    return KKAdrress{std::move(p), std::move(c), std::move(a)};
}

// A plist that is not in the bundle and one that cannot be read both end as JSON null, so the
// is_array and is_object assertions in the tests catch either case before the content is used.
nlohmann::json resource(const std::string& name) {
    auto path = base::Bundle::main().pathForResource(name, "plist");
    if (!path) return nullptr;
    return base::readPropertyList(*path).value_or(nullptr);
}

using KKAreaPickerTest = PickerTest;

// A default is matched level by level, and the first part that does not fit sends that wheel and
// the ones after it to their first rows. For 广东省 with 北京市 the province stays, the city becomes 广州市
// and the district 荔湾区. An unknown province resets all three, even though 深圳市 is a real city
// elsewhere in the lists.
TEST_F(KKAreaPickerTest, DefaultAddressesOpenTheWheelsOnTheirRows) {
    struct Case {
        const char* name;
        int type;
        std::optional<KKAdrress> defaultValue;
        Strings values;
    };
    // The type is one less than the number of wheels: 0 shows provinces, 1 adds cities and 2 adds
    // districts. Default parts below the last wheel are dropped, as with 九龙 under type 0.
    const Case cases[] = {
        {"no default: the first province, its first city and district",
         2,
         std::nullopt,
         {"北京市", "北京市", "东城区"}},
        {"a full address", 2, address("广东省", "深圳市", "南山区"), {"广东省", "深圳市", "南山区"}},
        {"a city not in the province", 2, address("广东省", "北京市"), {"广东省", "广州市", "荔湾区"}},
        {"a district of another city",
         2,
         address("广东省", "北京市", "朝阳区"),
         {"广东省", "广州市", "荔湾区"}},
        {"an unknown province", 2, address("火星", "深圳市", "南山区"), {"北京市", "北京市", "东城区"}},
        {"a province only", 1, address("浙江省"), {"浙江省", "杭州市"}},
        {"no province: the default is ignored",
         2,
         address(std::nullopt, "深圳市"),
         {"北京市", "北京市", "东城区"}},
        {"province wheel only", 0, address("香港特别行政区", "九龙"), {"香港特别行政区"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker =
            KKAreaPicker::showPickerWithTitle("省市区选择", c.type, c.defaultValue, nullptr, nullptr);
        ASSERT_TRUE(picker->picker);
        EXPECT_EQ(picker->selectedRowValueArray, c.values);
        // The stored values and the wheels are checked separately, since a picker could remember
        // the right address while its wheels stand on other rows.
        EXPECT_EQ(shownValues(*picker->picker), c.values);
        // Hiding and settling ends this picker's slide before the next case puts another one up.
        picker->hide();
        settle();
    }
}

// A turn reloads every wheel to the right of it and starts those wheels at row 0, while wheels to
// the left keep their rows. The steps build on each other, so their order matters.
TEST_F(KKAreaPickerTest, ChoosingAProvinceReloadsCitiesAndChoosingACityReloadsDistricts) {
    auto picker = KKAreaPicker::showPickerWithTitle("省市区选择", 2, std::nullopt, nullptr, nullptr);
    auto& wheel = *picker->picker;
    wheel.selectRowByUser(rowOf(wheel, 0, "广东省"), 0);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"广东省", "广州市", "荔湾区"}));
    EXPECT_EQ(wheelTitles(wheel, 1).size(), 21u);
    EXPECT_EQ(shownValues(wheel), picker->selectedRowValueArray);

    // 深圳市 is looked up only now because the city wheel lists the cities of 广东省 only after the
    // province turn above.
    wheel.selectRowByUser(rowOf(wheel, 1, "深圳市"), 1);
    EXPECT_EQ(wheelTitles(wheel, 2), (Strings{"罗湖区", "福田区", "南山区", "宝安区", "龙岗区", "盐田区",
                                              "龙华区", "坪山区", "光明区"}));
    wheel.selectRowByUser(rowOf(wheel, 2, "罗湖区"), 2);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"广东省", "深圳市", "罗湖区"}));

    // Back to another province: city and district follow to their first rows.
    wheel.selectRowByUser(rowOf(wheel, 0, "上海市"), 0);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"上海市", "上海市", "黄浦区"}));
    // The rows are checked as well as the values: the city wheel stood on 深圳市, which is not the
    // first row of 广东省, so it has to be moved back.
    EXPECT_EQ(wheel.selectedRowInComponent(1), 0);
    EXPECT_EQ(wheel.selectedRowInComponent(2), 0);
}

// Here the extra true argument selects the lists with a 不限 row. That row comes first, so it is
// also where a wheel lands after a reload: choosing 广东省 gives 不限 for city and district until the
// user turns those wheels.
TEST_F(KKAreaPickerTest, AnyListsAddTheNoRestrictionRowToEveryWheel) {
    auto picker = KKAreaPicker::showPickerWithTitle("省市区选择", 2, true, address("不限"), nullptr, nullptr);
    auto& wheel = *picker->picker;
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"不限", "不限", "不限"}));
    EXPECT_EQ(wheelTitles(wheel, 1), (Strings{"不限"}));

    wheel.selectRowByUser(rowOf(wheel, 0, "广东省"), 0);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"广东省", "不限", "不限"}));
    EXPECT_EQ(wheelTitles(wheel, 1).front(), "不限");
    // The 21 cities of 广东省 plus the 不限 row. Likewise the 10 rows below are the nine districts of
    // 深圳市 plus one.
    EXPECT_EQ(wheelTitles(wheel, 1).size(), 22u);
    wheel.selectRowByUser(rowOf(wheel, 1, "深圳市"), 1);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"广东省", "深圳市", "不限"}));
    EXPECT_EQ(wheelTitles(wheel, 2).size(), 10u);
    // A city without districts still offers the no-restriction row.
    wheel.selectRowByUser(rowOf(wheel, 1, "东莞市"), 1);
    EXPECT_EQ(wheelTitles(wheel, 2), (Strings{"不限"}));
}

// Places of county level directly under their province, and cities with no county level.
const std::set<std::string> kPlacesWithoutDistricts = {
    "济源市",
    "仙桃市",
    "潜江市",
    "天门市",
    "神农架林区",
    "东莞市",
    "中山市",
    "儋州市",
    "五指山市",
    "琼海市",
    "文昌市",
    "万宁市",
    "东方市",
    "定安县",
    "屯昌县",
    "澄迈县",
    "临高县",
    "白沙黎族自治县",
    "昌江黎族自治县",
    "乐东黎族自治县",
    "陵水黎族自治县",
    "保亭黎族苗族自治县",
    "琼中黎族苗族自治县",
    "嘉峪关市",
    "石河子市",
    "阿拉尔市",
    "图木舒克市",
    "五家渠市",
};

// Walks through every province and city in both modes. A city must have an empty district list
// exactly when it is in kPlacesWithoutDistricts, so adding or removing districts in the lists
// means updating that set too.
TEST_F(KKAreaPickerTest, EveryCityWithDistrictsShowsThemAndTheOthersOnlyTheNoRestrictionRow) {
    for (const bool any : {false, true}) {
        auto picker = KKAreaPicker::showPickerWithTitle("省市区选择", 2, any, std::nullopt, nullptr, nullptr);
        auto& wheel = *picker->picker;
        size_t cities = 0;
        // With the 不限 rows present, row 0 is not a real place, so both loops start at 1 and the
        // city count comes out the same in both modes.
        for (int p = any ? 1 : 0; p < wheel.numberOfRowsInComponent(0); ++p) {
            // The province has to be turned before the inner loop reads its bound, because the
            // turn replaces the rows of the city wheel.
            wheel.selectRowByUser(p, 0);
            for (int c = any ? 1 : 0; c < wheel.numberOfRowsInComponent(1); ++c) {
                wheel.selectRowByUser(c, 1);
                ++cities;
                const std::string city = wheel.titleForRow(c, 1);
                SCOPED_TRACE(wheel.titleForRow(p, 0) + " " + city + (any ? " (any)" : ""));
                Strings districts = wheelTitles(wheel, 2);
                if (any) {
                    ASSERT_FALSE(districts.empty());
                    EXPECT_EQ(districts.front(), "不限");
                    // Taking the 不限 row off leaves only real districts, so the checks that follow
                    // hold for both modes.
                    districts.erase(districts.begin());
                }
                EXPECT_EQ(districts.empty(), kPlacesWithoutDistricts.count(city) == 1);
                // A set drops repeats, so equal sizes mean that no district is listed twice under
                // the city.
                EXPECT_EQ(std::set<std::string>(districts.begin(), districts.end()).size(), districts.size());
                // After a city turn the district is the first row: 不限 when that row exists,
                // otherwise the first district, or an empty string when the wheel has no rows.
                EXPECT_EQ(picker->selectedRowValueArray.at(2),
                          any ? "不限" : (districts.empty() ? "" : districts.front()));
            }
        }
        EXPECT_EQ(cities, 375u);
        picker->hide();
        settle();
    }
}

// A municipality appears as a province whose single city has the same name, so its districts hang
// one level down like those of other cities. The count and both end rows pin the length and order
// of the list.
TEST_F(KKAreaPickerTest, AMunicipalityListsAllItsDistrictsAndCounties) {
    struct Case {
        const char* municipality;
        size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"北京市", 16, "东城区", "延庆区"},
        {"天津市", 16, "和平区", "蓟州区"},
        {"上海市", 16, "黄浦区", "崇明区"},
        {"重庆市", 38, "万州区", "彭水苗族土家族自治县"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.municipality);
        auto picker = KKAreaPicker::showPickerWithTitle(
            "省市区选择", 2, address(c.municipality, c.municipality), nullptr, nullptr);
        auto& wheel = *picker->picker;
        EXPECT_EQ(wheelTitles(wheel, 1), (Strings{c.municipality}));
        const Strings districts = wheelTitles(wheel, 2);
        ASSERT_EQ(districts.size(), c.count);
        EXPECT_EQ(districts.front(), c.first);
        EXPECT_EQ(districts.back(), c.last);
        picker->hide();
        settle();
    }
}

// 不限 is an ordinary row, so it can be given as a default and comes back from a confirm as the
// third part, not as a missing one.
TEST_F(KKAreaPickerTest, ACountyLevelCityUnderItsProvinceKeepsOnlyTheNoRestrictionRow) {
    std::vector<KKAdrress> got;
    auto picker =
        KKAreaPicker::showPickerWithTitle("省市区选择", 2, true, address("湖北省", "仙桃市", "不限"), nullptr,
                                          [&](KKAreaPicker&, const KKAdrress& a) { got.push_back(a); });
    auto& wheel = *picker->picker;
    EXPECT_EQ(wheelTitles(wheel, 2), (Strings{"不限"}));
    EXPECT_EQ(shownValues(wheel), (Strings{"湖北省", "仙桃市", "不限"}));
    settle();
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 4));
    settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], address("湖北省", "仙桃市", "不限"));
}

// All cases open on the same full address, yet the result has only as many parts as there are
// wheels: type 0 returns just 广东省 and leaves the rest unset. Type 7 behaves like type 2, with
// three wheels.
TEST_F(KKAreaPickerTest, ConfirmGivesAnAddressWithOnePartPerWheel) {
    struct Case {
        int type;
        KKAdrress expected;
    };
    const Case cases[] = {
        {0, address("广东省")},
        {1, address("广东省", "深圳市")},
        {2, address("广东省", "深圳市", "福田区")},
        {7, address("广东省", "深圳市", "福田区")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<KKAdrress> got;
        KKAreaPicker* from = nullptr;
        auto picker = KKAreaPicker::showPickerWithTitle(
            "地区", c.type, address("广东省", "深圳市", "福田区"),
            [](KKAreaPicker&) { FAIL() << "cancelled"; },
            [&](KKAreaPicker& p, const KKAdrress& a) {
                from = &p;
                got.push_back(a);
            });
        settle();
        ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 4));
        settle();
        // Exactly one call is expected, and the size must be asserted before got[0] is read.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.expected);
        EXPECT_EQ(from, picker.get());
        EXPECT_EQ(picker->superview(), nullptr);
    }
}

// The cancel block receives the picker itself, and the commit block fails the test if it runs at
// all.
TEST_F(KKAreaPickerTest, CancelCallsOnlyTheCancelBlockWithThePicker) {
    KKAreaPicker* cancelled = nullptr;
    auto picker = KKAreaPicker::showPickerWithTitle(
        "地区", 2, std::nullopt, [&](KKAreaPicker& p) { cancelled = &p; },
        [](KKAreaPicker&, const KKAdrress&) { FAIL() << "committed"; });
    settle();
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 0));
    settle();
    EXPECT_EQ(cancelled, picker.get());
    EXPECT_EQ(countOnWindow<KKAreaPicker>(), 0u);
}

// The plain lists and their _Any twins are separate files, so a change to one has to be made in
// the other. The twin must equal the plain list, in the same order, once its first entry is
// skipped.
TEST(KKAreaPickerResources, ListsAgreeWithEachOtherAndTheAnyTwinsAddOnlyTheNoRestrictionRows) {
    const auto provinces = resource("KKPickerProvice");
    const auto cities = resource("KKPickerCity");
    const auto areas = resource("KKPickerArea");
    const auto provincesAny = resource("KKPickerProvice_Any");
    const auto citiesAny = resource("KKPickerCity_Any");
    const auto areasAny = resource("KKPickerArea_Any");
    ASSERT_TRUE(provinces.is_array());
    ASSERT_TRUE(cities.is_object());
    ASSERT_TRUE(areas.is_object());
    ASSERT_TRUE(provincesAny.is_array());
    ASSERT_TRUE(citiesAny.is_object());
    ASSERT_TRUE(areasAny.is_object());
    EXPECT_EQ(provinces.size(), 34u);

    EXPECT_EQ(provincesAny.front(), "不限");
    EXPECT_EQ(nlohmann::json(provincesAny.begin() + 1, provincesAny.end()), provinces);
    // 不限 is also a key, since choosing it on one wheel makes the next wheel look up a list under
    // that name.
    EXPECT_EQ(citiesAny.at("不限"), nlohmann::json::array({"不限"}));
    EXPECT_EQ(areasAny.at("不限"), nlohmann::json::array({"不限"}));

    std::set<std::string> allCities;
    for (const auto& p : provinces) {
        const auto& list = cities.at(p.get<std::string>());
        ASSERT_FALSE(list.empty()) << p;
        EXPECT_EQ(citiesAny.at(p.get<std::string>()).front(), "不限");
        EXPECT_EQ(nlohmann::json(citiesAny.at(p.get<std::string>()).begin() + 1,
                                 citiesAny.at(p.get<std::string>()).end()),
                  list);
        for (const auto& c : list) {
            // District lists are keyed by city name alone, so the same name under two provinces
            // would make both share one list. insert() reports false in second for a repeat.
            EXPECT_TRUE(allCities.insert(c.get<std::string>()).second) << "city listed twice: " << c;
            const auto& anyDistricts = areasAny.at(c.get<std::string>());
            EXPECT_EQ(anyDistricts.front(), "不限");
            const auto it = areas.find(c.get<std::string>());
            // A city without districts has no entry in the plain file, which counts as an empty
            // array here. Its twin entry must still exist and hold just 不限.
            const auto plain = it == areas.end() ? nlohmann::json::array() : *it;
            EXPECT_EQ(nlohmann::json(anyDistricts.begin() + 1, anyDistricts.end()), plain) << c;
        }
    }
    // The reverse direction: each key of the district file must be a listed city, and a city
    // without districts is left out rather than given an empty list.
    for (const auto& [city, districts] : areas.items()) {
        EXPECT_TRUE(allCities.count(city)) << "districts of an unlisted city: " << city;
        EXPECT_FALSE(districts.empty()) << city;
    }
    // Every provincial capital and every municipality has its districts.
    for (const char* city :
         {"北京市", "天津市",   "上海市", "重庆市", "石家庄市", "太原市", "呼和浩特市", "沈阳市",
          "长春市", "哈尔滨市", "南京市", "杭州市", "合肥市",   "福州市", "南昌市",     "济南市",
          "郑州市", "武汉市",   "长沙市", "广州市", "南宁市",   "海口市", "成都市",     "贵阳市",
          "昆明市", "拉萨市",   "西安市", "兰州市", "西宁市",   "银川市", "乌鲁木齐市", "台北市",
          "深圳市", "大连市",   "青岛市", "宁波市", "厦门市"}) {
        EXPECT_TRUE(areas.contains(city)) << city;
    }
}

// Located addresses fill the same fields the picker does, so they must name rows of its lists.
TEST(KKAreaPickerResources, TheBuiltInPlacesOfTheGeocoderAreRowsOfTheLists) {
    const auto cities = resource("KKPickerCity");
    const auto areas = resource("KKPickerArea");
    ASSERT_TRUE(cities.is_object());
    ASSERT_TRUE(areas.is_object());
    // value() below gives JSON null for a name that is not a key. The is_array test turns that
    // into false, so an unknown province or city fails an expectation instead of throwing.
    const auto lists = [](const nlohmann::json& list, const std::string& value) {
        return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
    };
    const auto places = device::Geocoder::places();
    ASSERT_FALSE(places.empty());
    for (const auto& place : places) {
        const auto& mark = place.placemark;
        SCOPED_TRACE(mark.name);
        EXPECT_TRUE(lists(cities.value(mark.administrativeArea, nlohmann::json()), mark.locality));
        if (!mark.subLocality.empty())
            EXPECT_TRUE(lists(areas.value(mark.locality, nlohmann::json()), mark.subLocality));
    }
}

}  // namespace

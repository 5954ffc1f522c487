/*
 * Tests the screen that shows a place and the one that chooses a place, and checks that a visitor
 * can open them and the city list. Much of it is about coordinate systems: the screens take and
 * return BD-09, the map works in GCJ-02 and the receiver reports WGS-84, so expected points are
 * converted with KQLocationConverter before they are compared. Starting values are set before a
 * screen is shown, because they decide whether it geocodes, searches or jumps to the user. The
 * driver then gets time to settle, since lookups, searches and map movements end later, and the
 * map, rows and texts are read after that.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/ChooseCityViewController.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "platform/device/LocationServices.h"
#include "platform/device/MapItem.h"
#include "platform/device/MapView.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "tests/Classes/Kit/models/LocationTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/SettingsOverride.h"

namespace {

using Coordinate = KQLocationConverter::Coordinate;

// The geocoder's jewellery district, WGS-84, and the same place as the backend stores it.
constexpr Coordinate kShuibeiWgs{22.5470, 114.1220};
// Goes through GCJ-02 as the middle step: WGS-84 to GCJ-02, then GCJ-02 to BD-09.
Coordinate shuibeiBd() {
    return KQLocationConverter::transformFromGCJToBaidu(
        KQLocationConverter::transformFromWGSToGCJ(kShuibeiWgs));
}

class KQMapScreensTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The user allowed locating once before; the receiver is in Futian, inside Shenzhen.
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        // The fix is in WGS-84; tests that look for the user on the map convert it to GCJ-02
        // first.
        device::LocationServices::setFix(22.5431, 114.0579);
    }

    // Shows a place given in BD-09 and returns once its lookup had a second to finish. A
    // coordinate of {0, 0} counts as none, and the screen then geocodes the text instead.
    std::shared_ptr<KQShowLocationViewController> showPlace(Coordinate bd, const std::string& text) {
        auto screen = std::make_shared<KQShowLocationViewController>();
        screen->setPointTitle("深圳金辉珠宝有限公司");
        screen->setText(text);
        screen->setUserCoordinate(bd);
        show(screen);
        driver.settle(1);
        return screen;
    }

    // Titles keep the order in which the map holds its pins, so comparing the lists checks the
    // order too.
    std::vector<std::string> pinTitles(device::MapView& map) {
        std::vector<std::string> titles;
        for (const auto& pin : map.annotations()) titles.push_back(pin->title());
        return titles;
    }

    // Reads section 0 only. A row without a cell gives an empty text instead of being skipped, so
    // the size of the result is the number of rows.
    std::vector<std::string> rowTexts(ui::TableView& table) {
        std::vector<std::string> texts;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = table.cellForRowAtIndexPath({0, row});
            texts.push_back(cell ? cell->textLabel()->text() : "");
        }
        return texts;
    }
};

// --- Showing a place

TEST_F(KQMapScreensTest, AStoredCoordinatePinsItsGcjFormAndFindsItsPlacemark) {
    auto screen = showPlace(shuibeiBd(), "深圳市罗湖区水贝珠宝产业园B座");
    EXPECT_EQ(screen->title(), "查看位置");
    auto map = screen->mapView();
    ASSERT_EQ(map->annotations().size(), 1u);
    // Converted back from BD-09 like the screen does it, not taken from the step inside
    // shuibeiBd(), as going there and back need not give exactly the same numbers.
    const Coordinate gcj = KQLocationConverter::transformFromBaiduToGCJ(shuibeiBd());
    expectNear(map->annotations().front()->coordinate(), gcj);
    expectNear(map->centerCoordinate(), gcj);
    // 2000 m both ways, fitted: the narrower side of the map spans them.
    EXPECT_NEAR(map->metresPerPoint() * std::min(map->bounds().width(), map->bounds().height()), 2000, 1e-6);
    // The selected pin shows the company in its callout; the address stands under the map.
    EXPECT_TRUE(driver.hasText("深圳金辉珠宝有限公司"));
    EXPECT_EQ(screen->textView()->text(), "深圳市罗湖区水贝珠宝产业园B座");
    // No attributed text means no accuracy note: that belongs to places found by address, not to
    // stored coordinates.
    EXPECT_FALSE(screen->textView()->attributedText());
    // The pin comes from the stored coordinate, but the placemark is looked up from it and is used
    // later as the destination for directions.
    ASSERT_TRUE(screen->userPlacemark());
    EXPECT_EQ(screen->userPlacemark()->name, "水贝");
    EXPECT_TRUE(map->showsUserLocation());
    EXPECT_TRUE(map->showsScale);
}

TEST_F(KQMapScreensTest, WithoutACoordinateTheAddressIsGeocodedAndTheAccuracyNoteShowsInGrey) {
    auto screen = showPlace({0, 0}, "广东省深圳市罗湖区水贝二路8号");
    auto map = screen->mapView();
    ASSERT_TRUE(screen->userPlacemark());
    EXPECT_EQ(screen->userPlacemark()->name, "水贝");
    ASSERT_EQ(map->annotations().size(), 1u);
    // The geocoder's place is taken as it comes, without conversion.
    expectNear(map->annotations().front()->coordinate(), kShuibeiWgs);

    const auto& shown = screen->textView()->attributedText();
    ASSERT_TRUE(shown);
    const std::string note = KQShowLocationViewController::kAccuracyNote;
    EXPECT_EQ(shown->string(), "广东省深圳市罗湖区水贝二路8号\n\n" + note);
    // The last character lies in the note and the first in the address, so one probe at each end
    // is enough to tell the two styles apart.
    const auto* noteAttributes = shown->attributesAt(shown->length() - 1);
    ASSERT_TRUE(noteAttributes && noteAttributes->foregroundColor);
    EXPECT_EQ(*noteAttributes->foregroundColor, ui::Color::gray());
    const auto* addressAttributes = shown->attributesAt(0);
    ASSERT_TRUE(addressAttributes && addressAttributes->font);
    EXPECT_EQ(addressAttributes->font->pointSize(), 14);
}

TEST_F(KQMapScreensTest, AnAddressNobodyKnowsLeavesTheMapWithoutPin) {
    auto screen = showPlace({0, 0}, "火星基地");
    EXPECT_FALSE(screen->userPlacemark());
    EXPECT_TRUE(screen->mapView()->annotations().empty());
    // The attributed form is used whenever there is no stored coordinate, even if geocoding finds
    // nothing.
    ASSERT_TRUE(screen->textView()->attributedText());
    // Position 0 means the text begins with the address; a missing address would give npos and
    // fail.
    EXPECT_EQ(screen->textView()->attributedText()->string().find("火星基地"), 0u);
}

TEST_F(KQMapScreensTest, DirectionsGetThePlacemarkOrTheConvertedPoint) {
    const Coordinate atSea{10.006, 130.0065};  // BD-09 of a point no place holds
    const struct {
        const char* name;
        Coordinate bd;
        const char* systemVersion;
        const char* destinationName;
        device::DirectionsMode mode;
    } cases[] = {
        {"a geocoded place", shuibeiBd(), "10.3", "水贝", device::DirectionsMode::Transit},
        {"no place found", atSea, "10.3", "", device::DirectionsMode::Transit},
        {"an older system", shuibeiBd(), "8.4", "水贝", device::DirectionsMode::Walking},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives until the end of the round, so the version holds both while the screen is built
        // and when the button is tapped.
        kqx::testing::SettingsOverride system(nlohmann::json{{"device.systemVersion", c.systemVersion}});
        auto screen = showPlace(c.bd, "水贝珠宝产业园");
        // The list of openings grows from round to round, so each round checks for exactly one
        // more instead of a fixed number.
        const size_t before = device::MapsApp::openings().size();
        ASSERT_TRUE(driver.tap(screen->directionsButton()));
        // Held by value, so the reference to its last element below stays valid.
        const auto openings = device::MapsApp::openings();
        ASSERT_EQ(openings.size(), before + 1);
        const auto& opened = openings.back();
        ASSERT_EQ(opened.items.size(), 2u);
        EXPECT_TRUE(opened.items[0].isCurrentLocation);
        EXPECT_EQ(opened.items[1].name, c.destinationName);
        // Applies to the point at sea: with no placemark to pass on, the destination is the stored
        // point converted to GCJ-02, and its name is empty.
        if (!screen->userPlacemark()) {
            expectNear(opened.items[1].placemark.location.coordinate,
                       KQLocationConverter::transformFromBaiduToGCJ(c.bd));
        }
        EXPECT_EQ(opened.options.directionsMode, c.mode);
        // The scale follows the same version split as the mode: 10.3 gives transit and a scale,
        // 8.4 gives walking and none.
        EXPECT_EQ(screen->mapView()->showsScale, c.mode == device::DirectionsMode::Transit);
    }
}

// --- Choosing a place

TEST_F(KQMapScreensTest, AStartingPointIsConvertedAndStopsTheJumpToTheUser) {
    auto screen = std::make_shared<KQChooseLocationViewController>();
    screen->setUserCoordinate(shuibeiBd());
    screen->setUserAddress("水贝珠宝产业园B座");
    show(screen);
    driver.settle(1);
    EXPECT_EQ(screen->title(), "选取位置");
    const Coordinate gcj = KQLocationConverter::transformFromBaiduToGCJ(shuibeiBd());
    // Set in BD-09 but read back in GCJ-02: showing the screen converts the value, so it must not
    // be taken for BD-09 afterwards.
    expectNear(screen->userCoordinate(), gcj);
    expectNear(screen->mapView()->centerCoordinate(), gcj);
    // The same flag is set after the first jump in the next test; with a starting point it is set
    // without any jump.
    EXPECT_TRUE(screen->notMoveToUserLocation());
    ASSERT_TRUE(screen->mapView()->userLocation()->location()) << "the user is shown, but not gone to";
    EXPECT_EQ(screen->address()->text(), "水贝珠宝产业园B座");
    // An address without a region text fills the field but starts no search.
    EXPECT_TRUE(screen->mapItems().empty());
}

TEST_F(KQMapScreensTest, WithoutAStartingPointTheMapJumpsToTheUserOnce) {
    auto screen = show(std::make_shared<KQChooseLocationViewController>());
    driver.settle(1);
    // The position from SetUp, in the form the map uses.
    const Coordinate user = KQLocationConverter::transformFromWGSToGCJ({22.5431, 114.0579});
    expectNear(screen->mapView()->centerCoordinate(), user);
    EXPECT_TRUE(screen->notMoveToUserLocation());
    EXPECT_FALSE(driver.hasText(KQChooseLocationViewController::kSearchingText))
        << "no region text, no search";

    // The user moves to another district. The first check below proves that the new fix reached
    // the map; without it, an unmoved centre would prove nothing.
    device::LocationServices::setFix(kShuibeiWgs.latitude, kShuibeiWgs.longitude);
    driver.settle(1);
    expectNear(screen->mapView()->userLocation()->coordinate(),
               KQLocationConverter::transformFromWGSToGCJ(kShuibeiWgs));
    // The centre is still the first position, so later fixes do not pull the map away from where
    // it was left.
    expectNear(screen->mapView()->centerCoordinate(), user);
}

TEST_F(KQMapScreensTest, APanShowsTheShortAddressOfTheCentre) {
    auto screen = std::make_shared<KQChooseLocationViewController>();
    screen->setUserCoordinate(shuibeiBd());
    show(screen);
    driver.settle(1);
    EXPECT_EQ(screen->address()->text(), "") << "a movement in code looks nothing up";

    // A swipe is a movement by the user, which starts a lookup, unlike the movement in code before
    // it.
    ASSERT_TRUE(driver.swipe(screen->mapView(), ui::testing::Direction::Up));
    // The lookup may be running or already done when the swipe returns, so both states are
    // accepted here; the state after settling is checked strictly.
    EXPECT_TRUE(screen->isMoveMap() || screen->address()->text() == "水贝");
    driver.settle(1);
    EXPECT_FALSE(screen->isMoveMap());
    EXPECT_EQ(screen->address()->text(), "水贝");
}

TEST_F(KQMapScreensTest, ASearchFillsRowsAndPinsAndAFailedOneKeepsThem) {
    auto screen = std::make_shared<KQChooseLocationViewController>();
    screen->setUserCoordinate(shuibeiBd());
    screen->setRootAddress("广东省深圳市");
    show(screen);
    driver.settle(1);

    type("address", "深圳");
    ASSERT_TRUE(tap("search"));
    // Checked right after the tap, while the search runs, and again after settling, when the text
    // must be gone.
    EXPECT_TRUE(driver.hasText("查找中"));
    driver.settle(1);
    EXPECT_FALSE(driver.hasText("查找中"));
    auto map = screen->mapView();
    EXPECT_EQ(rowTexts(*screen->tableView()),
              (std::vector<std::string>{"水贝", "罗湖区", "深圳市", "科技园"}));
    EXPECT_EQ(pinTitles(*map), (std::vector<std::string>{"水贝", "罗湖区", "深圳市", "科技园"}));
    // The region must hold every pin, so the map is fitted to the results as a whole and not
    // centred on the first.
    for (const auto& pin : map->annotations()) {
        EXPECT_FALSE(map->viewForAnnotation(pin.get())->canShowCallout());
        EXPECT_TRUE(map->region().contains(pin->coordinate())) << pin->title();
    }
    // The search moved the map, and its end looked up the new centre.
    EXPECT_FALSE(screen->isMoveMap());
    EXPECT_EQ(screen->address()->text(), "深圳市");

    // A row: its short address, and the map goes there.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 3));
    driver.settle(1);
    EXPECT_EQ(screen->address()->text(), "科技园");
    expectNear(map->centerCoordinate(), screen->mapItems()[3].placemark.location.coordinate);

    type("address", "火星");
    // The return key starts the search as the button does.
    ASSERT_TRUE(driver.typeText("\n"));
    // A shorter wait than elsewhere, so the message is still up when it is checked.
    driver.settle(0.5);
    EXPECT_TRUE(hudShows("没有找到此地址"));
    // A search without results leaves the last rows, pins and centre alone, so the user can still
    // pick from them.
    EXPECT_EQ(rowTexts(*screen->tableView()).size(), 4u);
    EXPECT_EQ(map->annotations().size(), 4u);
    expectNear(map->centerCoordinate(), screen->mapItems()[3].placemark.location.coordinate);
}

TEST_F(KQMapScreensTest, ARegionTextSearchesAtOnceAndOneItemCentresTheMap) {
    auto screen = std::make_shared<KQChooseLocationViewController>();
    // The region text makes the screen search by itself as soon as it is shown: no button is
    // tapped in this test.
    screen->setRootAddress("广东省深圳市罗湖区");
    screen->setUserAddress("水贝");
    show(screen);
    driver.settle(1);
    // With a single result the map goes to that point, whereas several results make it fit a
    // region around them.
    ASSERT_EQ(screen->mapItems().size(), 1u);
    expectNear(screen->mapView()->centerCoordinate(), screen->mapItems()[0].placemark.location.coordinate);
    EXPECT_EQ(screen->address()->text(), "水贝");
}

TEST_F(KQMapScreensTest, OkReturnsTheTextAndTheCentreInBd09AndPops) {
    const struct {
        const char* name;
        Coordinate centre;  // GCJ-02, where the map is left
        bool converted;
    } cases[] = {
        {"in China", KQLocationConverter::transformFromWGSToGCJ(kShuibeiWgs), true},
        {"outside China", {48.8566, 2.3522}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain screen goes underneath, so that the pop has something to return to and the stack
        // ends with one entry.
        show(std::make_shared<ui::ViewController>());
        auto screen = push(std::make_shared<KQChooseLocationViewController>());
        std::vector<std::string> texts;
        Coordinate returned;
        screen->setOkBlock([&](const std::string& text, double latitude, double longitude) {
            texts.push_back(text);
            returned = {latitude, longitude};
        });
        // Moved without animation, so the centre is in place at once. A movement in code starts no
        // address lookup, so it does not compete with the text typed next.
        screen->mapView()->setCenterCoordinate(c.centre, false);
        type("address", "水贝珠宝产业园B座");
        auto ok = screen->navigationItem().rightBarButtonItem();
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->title, "确定");
        ok->press();
        driver.settle(1);
        // Comparing the whole list also checks that the block ran exactly once.
        EXPECT_EQ(texts, std::vector<std::string>{"水贝珠宝产业园B座"});
        // Outside China the centre comes back as it was, here 48.8566 and 2.3522; inside, it is
        // converted from GCJ-02 to BD-09.
        expectNear(returned, c.converted ? KQLocationConverter::transformFromGCJToBaidu(c.centre) : c.centre);
        EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
    }
}

// Uses no fixture, as the clipping is a static function that needs only a placemark. Removing 中国,
// 广东省, 深圳市 and 南山区 from 中国广东省深圳市南山区科技园 leaves 科技园. In the Beijing case state and city are the same
// text, so the second removal finds nothing more.
TEST(KQChooseLocationShortAddressTest, ThePlacesRegionIsClippedFromItsAddress) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char *country, *state, *city, *subLocality;
        const char* expected;
    } cases[] = {
        {"科技园", {"中国广东省深圳市南山区科技园"}, "中国", "广东省", "深圳市", "南山区", "科技园"},
        {"王府井", {"中国北京市东城区王府井大街"}, "中国", "北京市", "北京市", "东城区", "王府井大街"},
        {"the last line counts",
         {"中国", "中国广东省深圳市罗湖区水贝二路"},
         "中国",
         "广东省",
         "深圳市",
         "罗湖区",
         "水贝二路"},
        {"nothing left gives the name",
         {"中国广东省深圳市"},
         "中国",
         "广东省",
         "深圳市",
         "",
         "nothing left gives the name"},
        {"no address lines give the name",
         {},
         "中国",
         "广东省",
         "深圳市",
         "",
         "no address lines give the name"},
        {"no region parts", {"水贝二路8号"}, "", "", "", "", "水贝二路8号"},
        {"every occurrence goes", {"中国广东省中国广东省大道"}, "中国", "广东省", "", "", "大道"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::Placemark place;
        // The case's name doubles as the place's name, which is why the two fallback cases expect
        // their own description as the result.
        place.name = c.name;
        // The order is address lines, country, state, city, subLocality; an empty part removes
        // nothing.
        place.addressDictionary = {c.lines, c.country, c.state, c.city, c.subLocality};
        EXPECT_EQ(KQChooseLocationViewController::clipAddressWithPlacemark(place), c.expected);
    }
}

TEST_F(KQMapScreensTest, WithoutRegionTextTheSearchIsTheTypedTextAlone) {
    auto screen = std::make_shared<KQChooseLocationViewController>();
    // The coordinate keeps the map from jumping to the user, while the missing root address leaves
    // the typed text as the whole query.
    screen->setUserCoordinate(shuibeiBd());
    show(screen);
    driver.settle(1);
    type("address", "科技园");
    ASSERT_TRUE(tap("search"));
    driver.settle(1);
    ASSERT_EQ(screen->mapItems().size(), 1u);
    EXPECT_EQ(screen->mapItems()[0].name, "科技园");
    EXPECT_FALSE(hudShows(KQChooseLocationViewController::kNotFoundText));
}

TEST_F(KQMapScreensTest, VisitorsMayOpenEveryScreenOfPlacesAndCities) {
    // The visitor is saved before any screen is pushed, so each push happens with a visitor logged
    // in.
    auto visitor = KQAccount::personalVisitorAccount();
    visitor.setVisitor(true);
    KQAccountTool::saveAccount(visitor);
    const std::vector<std::shared_ptr<ui::ViewController>> screens = {
        std::make_shared<KQShowLocationViewController>(),
        std::make_shared<KQChooseLocationViewController>(),
        std::make_shared<ChooseCityViewController>(),
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen->className());
        show(std::make_shared<ui::ViewController>());
        push(screen);
        // Guards the next line, as back() on an empty list is undefined.
        ASSERT_FALSE(driver.navigationController()->viewControllers().empty());
        // If the visitor were turned away, another screen would be on top, so comparing class
        // names is enough.
        EXPECT_EQ(driver.navigationController()->viewControllers().back()->className(), screen->className());
    }
}

TEST_F(KQMapScreensTest, PagesAreReportedToAnalytics) {
    showPlace(shuibeiBd(), "水贝");
    show(std::make_shared<KQChooseLocationViewController>());
    // Each flag stays true once its page was seen, so later events cannot reset it. Only the page
    // name counts, not whether the event is a begin or an end.
    bool showPage = false, choosePage = false;
    for (const auto& event : kits::Analytics::loggedEvents()) {
        showPage = showPage || event.page == "查看位置与坐标页";
        choosePage = choosePage || event.page == "选择位置与坐标页";
    }
    EXPECT_TRUE(showPage);
    EXPECT_TRUE(choosePage);
}

}  // namespace

/*
 * Drives the city picker on a navigation stack, under location services and a geocoder whose state
 * the tests set. The fixture puts up an opener whose city button is handed to the picker, then the
 * tests read sections and cities back through the table and cityDic. That location state is
 * static, so a test sets it before the picker is pushed. driver.settle moves the clock on, and the
 * results of locating, filtering and popping are read after it.
 */
#include "Classes/Foundation/ChooseCityViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Geocoder.h"
#include "platform/device/LocationServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/SettingsOverride.h"

namespace {

using device::AuthorizationStatus;
using device::LocationServices;

// The opener: a screen with a city button, as the home and search tabs have.
class Opener : public ui::ViewController {
  public:
    // The button exists only once the view has loaded. open() reads opener->button, so the opener
    // has to be on screen before a picker is made.
    void viewDidLoad() override {
        button = std::make_shared<ui::Button>(ui::Rect::make(10, 10, 100, 30));
        button->setTitle(std::string("深圳"));
        view()->addSubview(button);
    }
    std::shared_ptr<ui::Button> button;
};

class ChooseCityViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The opener is the root of the stack, which is why a successful choice is later recognised by
    // a stack of one controller.
    void SetUp() override {
        AccountScreensTest::SetUp();
        opener = show(std::make_shared<Opener>());
    }

    // The button is handed over before the push, so the picker has it from its first appearance.
    // The settled second covers the push and the first locating result; tests that look at the
    // state in between push the screen themselves.
    std::shared_ptr<ChooseCityViewController> open() {
        auto screen = std::make_shared<ChooseCityViewController>();
        screen->setCityBtn(opener->button);
        push(screen);
        driver.settle(1);
        return screen;
    }

    // Asks for one title per section, so a position in the result is also a section number. A
    // section without a title gives an empty string instead of being skipped, which would shift
    // the sections after it.
    std::vector<std::string> headers(ChooseCityViewController& screen) {
        std::vector<std::string> titles;
        auto table = screen.tableView();
        for (int section = 0; section < table->numberOfSections(); ++section)
            titles.push_back(screen.tableViewTitleForHeaderInSection(*table, section).value_or(""));
        return titles;
    }

    // Goes from section number to title, and from title to the list stored under it in cityDic. A
    // title without an entry gives an empty list, while a section past the last makes at() throw
    // and so fails the test.
    std::vector<std::string> citiesIn(ChooseCityViewController& screen, int section) {
        auto it = screen.cityDic().find(headers(screen).at(section));
        return it == screen.cityDic().end() ? std::vector<std::string>{} : it->second;
    }

    // Settles after typing so that the sections reflect the new text when the caller reads them.
    // An empty text brings the full list back.
    void filter(const std::string& text) {
        type("searchTextField", text);
        driver.settle();
    }

    std::shared_ptr<Opener> opener;
};

TEST_F(ChooseCityViewControllerTest, TheLocatedCityShowsWithoutItsSuffixOnTopIndexedAsHash) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto screen = open();
    EXPECT_EQ(screen->title(), "选择城市");
    EXPECT_EQ(screen->nowCity(), "深圳");
    const auto titles = headers(*screen);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "定位城市");
    EXPECT_EQ(citiesIn(*screen, 0), std::vector<std::string>{"深圳"});
    // The index shows # where the table has the located section's title, so entry 0 belongs to
    // section 0 and the letters begin at entry 1 in both lists.
    auto index = screen->tableView()->sectionIndexTitles();
    ASSERT_GE(index.size(), 2u);
    EXPECT_EQ(index[0], "#");
    EXPECT_EQ(index[1], "A");
    EXPECT_EQ(std::count(index.begin(), index.end(), "定位城市"), 0);
    // The resource's letters follow, in their order.
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.end()), screen->fixedCityKeys());
    EXPECT_EQ(screen->fixedCityKeys().front(), "A");
    EXPECT_TRUE(driver.hasText("深圳"));
    EXPECT_NE(screen->searchTextField()->leftView(), nullptr);
}

// The locality is used first and the administrative area stands in when it is empty, so "" with
// 北京市 gives 北京. Then one 市 is taken off the end: 市中市 becomes 市中 and keeps the 市 it starts with,
// while 香港 has none to lose.
TEST_F(ChooseCityViewControllerTest, ALocalityWithoutSuffixOrWithoutLocalityIsTakenAsItIs) {
    const struct {
        const char* name;
        const char* locality;
        const char* administrativeArea;
        const char* shown;
    } cases[] = {
        {"a prefecture-level city", "深圳市", "广东省", "深圳"},
        {"no suffix", "香港", "香港特别行政区", "香港"},
        {"only an administrative area", "", "北京市", "北京"},
        {"one suffix goes, not two", "市中市", "山东省", "市中"},
    };
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::GeocoderPlace place;
        place.placemark.name = c.name;
        place.placemark.locality = c.locality;
        place.placemark.administrativeArea = c.administrativeArea;
        place.placemark.location.coordinate = {22.5470, 114.1220};
        place.radius = 1000;
        // The list holds just this place, so the name found in this round cannot come from the
        // place of the round before.
        device::Geocoder::setPlaces({place});
        auto screen = open();
        EXPECT_EQ(screen->nowCity(), c.shown);
        EXPECT_EQ(citiesIn(*screen, 0), std::vector<std::string>{c.shown});
        // Popping returns to the opener, so the next case gets a new picker on the same stack
        // instead of one piled on the last.
        driver.tapBack();
        driver.settle(1);
    }
}

TEST_F(ChooseCityViewControllerTest, AFilterSortsItsKeysAndNoMatchLeavesTheLocatedSection) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto screen = open();

    filter("州");
    const auto titles = headers(*screen);
    // One located section and at least two letters are needed here; with a single letter the sort
    // check below would hold whatever the order.
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles.front(), "定位城市");
    std::vector<std::string> letters(titles.begin() + 1, titles.end());
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
    // Starts at 1 because section 0 keeps the located city, 深圳, although it does not contain the
    // filter text.
    for (size_t section = 1; section < titles.size(); ++section) {
        for (const std::string& city : citiesIn(*screen, static_cast<int>(section)))
            EXPECT_NE(city.find("州"), std::string::npos) << city;
    }
    // 广州 has the typed character at its end, so finding it under G shows that a match may lie
    // anywhere in the name and that the city keeps its letter.
    const auto g = std::find(titles.begin(), titles.end(), "G");
    ASSERT_NE(g, titles.end());
    const auto gCities = citiesIn(*screen, static_cast<int>(g - titles.begin()));
    EXPECT_NE(std::find(gCities.begin(), gCities.end(), "广州"), gCities.end());

    filter("没有这个城市");
    EXPECT_EQ(headers(*screen), std::vector<std::string>{"定位城市"});

    // Clearing the field must restore the letters in the resource's own order, not just the same
    // set of them.
    filter("");
    const auto restored = headers(*screen);
    EXPECT_EQ(std::vector<std::string>(restored.begin() + 1, restored.end()), screen->fixedCityKeys());
}

// With locating off there is no located section to survive the filter, so the table and its index
// both have to cope with no sections at all.
TEST_F(ChooseCityViewControllerTest, AFilterWithoutLocatedCityCanLeaveTheTableEmpty) {
    LocationServices::setEnabled(false);
    auto screen = open();
    filter("没有这个城市");
    EXPECT_TRUE(headers(*screen).empty());
    EXPECT_TRUE(screen->tableView()->sectionIndexTitles().empty());
}

TEST_F(ChooseCityViewControllerTest, LocatingOffOrRefusedShowsTheNoticeAndTheListStillWorks) {
    const struct {
        const char* name;
        bool enabled;
        AuthorizationStatus status;
    } cases[] = {
        {"services off", false, AuthorizationStatus::AuthorizedWhenInUse},
        {"denied", true, AuthorizationStatus::Denied},
        {"restricted", true, AuthorizationStatus::Restricted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocationServices::setEnabled(c.enabled);
        LocationServices::setStatus(c.status);
        // Pushed by hand because the notice is checked right after the push, before time moves on.
        // No button is handed over either, so the screen must also load without one.
        auto screen = std::make_shared<ChooseCityViewController>();
        push(screen);
        EXPECT_TRUE(hudShows("定位服务当前可能尚未打开，请设置打开！"));
        driver.settle(2);
        // Locating that is already off or refused leaves no manager at all, unlike a refusal given
        // at the prompt, after which a stopped manager remains.
        EXPECT_EQ(screen->locationManager(), nullptr);
        EXPECT_EQ(screen->nowCity(), "");
        const auto titles = headers(*screen);
        ASSERT_FALSE(titles.empty());
        EXPECT_EQ(titles.front(), "A");
        driver.tapBack();
        // Past the HUD clean-up that follows a pop.
        driver.settle(1.5);
    }
}

TEST_F(ChooseCityViewControllerTest, TheFirstOpeningAsksAndLocatesOnConsent) {
    // The rest depends on a status nobody has decided yet; one left over from elsewhere would mean
    // that no question is asked.
    ASSERT_EQ(LocationServices::status(), AuthorizationStatus::NotDetermined);
    auto screen = open();
    EXPECT_EQ(LocationServices::status(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(screen->nowCity(), "深圳");

    // A user who refuses: the manager stops and lets the screen go.
    LocationServices::setAnswer(AuthorizationStatus::Denied);
    // The first opening left the status authorised. Unless it is put back, there is nothing to ask
    // and the refusal prepared above would not be used.
    LocationServices::setStatus(AuthorizationStatus::NotDetermined);
    auto refused = open();
    EXPECT_EQ(refused->nowCity(), "");
    ASSERT_TRUE(refused->locationManager());
    EXPECT_FALSE(refused->locationManager()->isUpdatingLocation());
}

TEST_F(ChooseCityViewControllerTest, AChoiceTitlesTheOpenersButtonAndPops) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto screen = open();
    const auto titles = headers(*screen);
    // The titles are in section order, so the distance from the start is the section to select in.
    const int b = static_cast<int>(std::find(titles.begin(), titles.end(), "B") - titles.begin());
    ASSERT_TRUE(driver.selectRow(screen->tableView(), b, 0));
    driver.settle(1);
    EXPECT_EQ(opener->button->titleForState(ui::ControlStateNormal), citiesIn(*screen, b).front());
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
    // The test's own pointer keeps the popped screen alive, so its manager can still be examined.
    EXPECT_FALSE(screen->locationManager()->isUpdatingLocation()) << "leaving stops locating";
    // Without a delegate the manager has no way left to report to a screen that has gone.
    EXPECT_EQ(screen->locationManager()->delegate(), nullptr);

    // The located city can be chosen too.
    screen = open();
    // The first choice left a city from B on the button, so reading 深圳 again proves that this
    // second choice went through, although the opener also began with that title.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
    driver.settle(1);
    EXPECT_EQ(opener->button->titleForState(ui::ControlStateNormal), "深圳");
}

TEST_F(ChooseCityViewControllerTest, UpdatesStopTenSecondsAfterTheyStart) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto screen = std::make_shared<ChooseCityViewController>();
    push(screen);  // 0.35 s of the clock
    ASSERT_TRUE(screen->locationManager());
    EXPECT_TRUE(screen->locationManager()->isUpdatingLocation());
    // The push and this wait bring the clock to 9.35 s. The next steps reach 9.85 s, still
    // updating, and 10.05 s, stopped, so the ten seconds count from about the start of the push
    // and not from its end.
    driver.settle(9);
    // A move inside the ten seconds is still heard, but the located section stays as shown.
    LocationServices::setFix(39.91, 116.40);
    driver.settle(0.5);
    EXPECT_TRUE(screen->locationManager()->isUpdatingLocation());
    EXPECT_EQ(screen->nowCity(), "北京");
    EXPECT_EQ(citiesIn(*screen, 0), std::vector<std::string>{"深圳"});
    driver.settle(0.2);
    EXPECT_FALSE(screen->locationManager()->isUpdatingLocation());
    // A new fix after the stop, with a full second to be noticed, would change nowCity if the
    // manager were still listening.
    LocationServices::setFix(31.23, 121.47);
    driver.settle(1);
    EXPECT_EQ(screen->nowCity(), "北京") << "no update after ten seconds";
}

TEST_F(ChooseCityViewControllerTest, MissingListsGiveAnEmptyScreen) {
    const std::string folder = kqx::testing::sandboxHome() + "/no-resources";
    // The variable is set just around open(), as the lists are read while the screen opens, and
    // removed at once so that later tests do not inherit it.
    setenv("KQX_RESOURCES", folder.c_str(), 1);
    // Locating has to be off, or the located section would keep the table from being empty.
    LocationServices::setEnabled(false);
    auto screen = open();
    unsetenv("KQX_RESOURCES");
    EXPECT_TRUE(screen->fixedCityKeys().empty());
    EXPECT_TRUE(headers(*screen).empty());
}

}  // namespace

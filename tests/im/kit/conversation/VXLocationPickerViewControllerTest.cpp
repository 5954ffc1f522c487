/*
 * Drives the location picker inside a live navigation controller and checks its layout, its
 * searches, the choice of a row and what it hands to its delegate. A test pushes a picker, lets
 * the driver settle so that fixes, map moves and searches can happen, then reads the controller
 * and its map data source. StillDataSource replaces the map where a fixed centre and no places are
 * wanted. The location status and fix are static state, so a test sets them before it builds what
 * depends on them.
 */
#include "im/kit/conversation/VXLocationPickerViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "im/kit/conversation/VXLocationPickerMKMapViewDataSource.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationServices.h"
#include "platform/device/MapView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct PickedPlace {
    int calls = 0;
    device::Coordinate2D location;
    std::string name;
    std::shared_ptr<const ui::Image> picture;
};

struct PickerDelegate : VXLocationPickerViewControllerDelegate {
    PickedPlace picked;
    void locationPickerDidSelectLocation(VXLocationPickerViewController&, device::Coordinate2D location,
                                         const std::string& name,
                                         const std::shared_ptr<const ui::Image>& picture) override {
        // The right side is built before the assignment, so calls + 1 reads the old count: a
        // second hand-over stores 2 while the other fields are replaced.
        picked = {picked.calls + 1, location, name, picture};
    }
};

// A data source that finds nothing and whose map stands still at a set centre.
struct StillDataSource : VXLocationPickerViewControllerDataSource {
    device::Coordinate2D centre;
    device::Coordinate2D mapViewCenter() override { return centre; }
};

class LocationPickerTest : public KeyWindowTest {
  protected:
    void SetUp() override {
        // Goes before the base SetUp, so that the base does its work with the flag already set;
        // the tests push onto rootNav_.
        inNavigation_ = true;
        KeyWindowTest::SetUp();
    }
    // The delegate is set before the push, so it is in place when the view loads. With no
    // animation and a settle at the end, the picker is on screen when this returns.
    std::shared_ptr<VXLocationPickerViewController> push(
        std::shared_ptr<VXLocationPickerViewController> picker =
            std::make_shared<VXLocationPickerViewController>()) {
        picker->delegate = delegate_;
        rootNav_->pushViewController(picker, false);
        driver_.settle();
        return picker;
    }
    static std::shared_ptr<VXLocationPickerMKMapViewDataSource> mapSource(
        VXLocationPickerViewController& picker) {
        return std::dynamic_pointer_cast<VXLocationPickerMKMapViewDataSource>(picker.dataSource());
    }
    // Lets fixes, map moves and searches happen until the list holds places.
    bool waitForPlaces(VXLocationPickerViewController& picker) {
        return kqx::testing::waitFor([&] {
            driver_.settle(0.3);
            return !picker.pois().empty();
        });
    }
    static std::vector<std::string> rowTitles(VXLocationPickerViewController& picker) {
        std::vector<std::string> titles;
        auto table = picker.tableView();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            titles.push_back(cell ? cell->textLabel()->text() : "");
        }
        return titles;
    }
    // Gives the row with the checkmark, -1 when no row has one and -2 at the second one found, so
    // comparing with a row number also proves that the tick stands alone.
    static int tickedRow(VXLocationPickerViewController& picker) {
        auto table = picker.tableView();
        table->layoutIfNeeded();
        int ticked = -1;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            if (cell && cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) {
                if (ticked >= 0) return -2;  // more than one
                ticked = row;
            }
        }
        return ticked;
    }

    std::shared_ptr<PickerDelegate> delegate_ = std::make_shared<PickerDelegate>();
};

}  // namespace

TEST_F(LocationPickerTest, TheMapTakesTheUpperHalfWithThePinOnItsCentreAndTheTitleDefaults) {
    struct Case {
        std::string title;
        std::string shown;
    };
    for (const Case& c : {Case{"", VXKitLocalizedString("PickLocation")}, Case{"发送位置", "发送位置"}}) {
        SCOPED_TRACE(c.shown);
        auto picker = std::make_shared<VXLocationPickerViewController>();
        if (!c.title.empty()) picker->setTitle(c.title);
        push(picker);
        EXPECT_EQ(picker->title(), c.shown);
        const ui::Rect bounds = picker->view()->bounds();
        EXPECT_EQ(picker->mapViewContainer()->frame(),
                  ui::Rect::make(0, 0, bounds.width(), bounds.height() / 2));
        EXPECT_EQ(picker->mapView()->frame(), picker->mapViewContainer()->bounds());
        EXPECT_EQ(picker->tableView()->frame(),
                  ui::Rect::make(0, bounds.height() / 2, bounds.width(), bounds.height() / 2));
        // The pin's tip, the middle of its bottom edge, must lie on the centre of the map. The map
        // has the upper half, so its centre is a quarter down: in a view 375 by 600 the map is 300
        // high and the tip belongs at (187.5, 150).
        const ui::Rect pin = picker->annotationLayer()->frame();
        EXPECT_EQ(pin.size.width, VXLocationPickerMKMapViewDataSource::kAnnotationSize);
        EXPECT_EQ(ui::Point({pin.midX(), pin.maxY()}), (ui::Point{bounds.width() / 2, bounds.height() / 4}));
        EXPECT_EQ(picker->annotationLayer()->superview(), picker->mapViewContainer());
        ASSERT_NE(picker->navigationItem().rightBarButtonItem(), nullptr);
        EXPECT_EQ(picker->navigationItem().rightBarButtonItem()->title, VXKitLocalizedString("Done"));
        rootNav_->popViewControllerAnimated(false);
        driver_.settle();
    }
}

// Distances count from the place of the last search, not from where the map last stood. The 4.9 m
// move searches nothing, so the 5.0 m case starts from the same point although the map shifts by
// only about 0.1 m.
TEST_F(LocationPickerTest, OnlyAMoveOfFiveMetresOrMoreSearchesAgain) {
    auto picker = push();
    ASSERT_TRUE(waitForPlaces(*picker));
    auto source = mapSource(*picker);
    ASSERT_NE(source, nullptr);
    // Lets late fixes and searches finish, since one arriving inside the loop would raise
    // searchCount and spoil the comparison with before.
    driver_.settle(2);
    struct Case {
        double metres;
        bool searches;
    };
    for (const Case& c : {Case{4.9, false}, Case{5.0, true}, Case{3, false}, Case{60, true}}) {
        SCOPED_TRACE(c.metres);
        const int before = source->searchCount();
        const device::Coordinate2D last = source->lastPoiLocation()->coordinate;
        // Due north by at least the metres as the distance rule itself measures them.
        device::Location from, to;
        from.coordinate = to.coordinate = last;
        double degrees = c.metres / device::kMetresPerDegreeLatitude;
        const auto measured = [&] {
            to.coordinate.latitude = last.latitude + degrees;
            return from.distanceFromLocation(to);
        };
        // Scales the first guess by wanted over measured: if 5 m came out as 4.99, the degrees
        // grow by 5 / 4.99. Rounding can still leave it a hair short, so the loop steps to the
        // next larger double until the limit is reached; otherwise the 5.0 case could fall just
        // under it.
        degrees *= c.metres / measured();
        while (measured() < c.metres) degrees = std::nextafter(degrees, 1.0);
        source->map()->setCenterCoordinate({last.latitude + degrees, last.longitude}, false);
        driver_.settle(0.5);
        EXPECT_EQ(source->searchCount(), before + (c.searches ? 1 : 0));
    }
}

// West of Greenwich every longitude is negative: such fixes used to be taken for no fix.
TEST_F(LocationPickerTest, TheMapFollowsUsableFixesOnlyWithinOneAndAHalfSecondsOfTheFirst) {
    auto source = VXLocationPickerMKMapViewDataSource::make();
    source->mapView()->setFrame(ui::Rect::make(0, 0, 375, 300));
    root_->view()->addSubview(source->mapView());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double afterSeconds;  // since the test began
        device::Coordinate2D fix;
        bool centres;
    };
    // The two fixes at 0 are refused and leave the map alone. The one at 0.1 is the first that
    // counts: 1.5 is 1.4 s after it and still centres the map, 1.7 is 1.6 s after it and comes too
    // late.
    const Case cases[] = {
        {"a longitude within a millionth of 0", 0, {51.48, 0.0000005}, false},
        {"no number", 0, {nan, -122.4}, false},
        {"west of Greenwich", 0.1, {37.7749, -122.4}, true},
        {"a second one soon after", 1.5, {37.78, -122.41}, true},
        {"one later", 1.7, {37.79, -122.42}, false},
    };
    const double start = base::Clock::uptime();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::Clock::advance(start + c.afterSeconds - base::Clock::uptime());
        const device::CoordinateRegion before = source->map()->region();
        source->followUserLocation(c.fix);
        const device::CoordinateRegion after = source->map()->region();
        if (c.centres) {
            EXPECT_DOUBLE_EQ(after.center.latitude, c.fix.latitude);
            EXPECT_DOUBLE_EQ(after.center.longitude, c.fix.longitude);
            EXPECT_NEAR(after.span.latitudeDelta, VXLocationPickerMKMapViewDataSource::kUserSpanDegrees,
                        1e-9);
        } else {
            // Exact equality, as the region must not be touched at all. A centre that had become
            // NaN fails here as well, because NaN is equal to nothing.
            EXPECT_EQ(after.center.latitude, before.center.latitude);
            EXPECT_EQ(after.center.longitude, before.center.longitude);
        }
    }

    // Through the map's own location: a receiver in San Francisco centres a new map there.
    device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
    device::LocationServices::setFix(37.7749, -122.4194);
    auto west = VXLocationPickerMKMapViewDataSource::make();
    west->mapView()->setFrame(ui::Rect::make(0, 0, 375, 300));
    root_->view()->addSubview(west->mapView());
    // The sum is near 0 only at longitude -122.4194; at +122.4194 it would be about 244.8, so a
    // lost sign makes the wait fail.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        driver_.settle(0.2);
        return std::fabs(west->mapViewCenter().longitude + 122.4194) < 1e-6;
    }));
    EXPECT_NEAR(west->mapViewCenter().latitude, 37.7749, 1e-6);
}

TEST_F(LocationPickerTest, NewResultsTickTheFirstRowAndDoneSendsTheTickedNameWithTheMapCentre) {
    auto picker = push();
    ASSERT_TRUE(waitForPlaces(*picker));
    driver_.settle(2);
    const auto titles = rowTitles(*picker);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles, (std::vector<std::string>{"水贝", "罗湖区", "深圳市"})) << "the smallest place first";
    EXPECT_EQ(tickedRow(*picker), 0);

    ASSERT_TRUE(driver_.selectRow(picker->tableView(), 0, 2));
    driver_.settle();
    EXPECT_EQ(picker->currentSelectedPoi(), 2);
    EXPECT_EQ(tickedRow(*picker), 2);
    // The map stays where it is.
    const device::Coordinate2D centre = mapSource(*picker)->mapViewCenter();
    // The centre was read before the tap, so the location sent must be the one under the pin and
    // not that of the chosen place, though the name is the chosen row's.
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Done")));
    EXPECT_EQ(delegate_->picked.calls, 1);
    EXPECT_EQ(delegate_->picked.name, titles[2]);
    EXPECT_EQ(delegate_->picked.location.latitude, centre.latitude);
    EXPECT_EQ(delegate_->picked.location.longitude, centre.longitude);
    EXPECT_EQ(rootNav_->topViewController(), picker) << "the delegate pops it";

    // A new answer replaces the list and ticks its first row again; the footer never stays.
    const std::vector<VXLocationPickerPoi> places = picker->pois();
    // places is a copy, which keeps the argument valid while the picker replaces its own list. The
    // selection stood at 2, so index 0 afterwards shows that the result reset it even though the
    // places are the same.
    picker->onPoiSearchResult(places, true, false, std::nullopt);
    EXPECT_EQ(picker->currentSelectedPoi(), 0);
    EXPECT_EQ(tickedRow(*picker), 0);
    EXPECT_EQ(picker->tableView()->tableFooterView(), nullptr);
    picker->loadMorePoi();
    EXPECT_TRUE(picker->moreLabel()->isHidden());
    EXPECT_EQ(rowTitles(*picker), titles) << "the map's places have no further page";
}

// With an empty list the name is built from the coordinate, longitude first. Six decimals round
// -0.1234567 to -0.123457 and pad 22.5 to 22.500000, while the location itself goes out unrounded.
TEST_F(LocationPickerTest, DoneWithoutPlacesNamesTheCoordinateWithSixDecimals) {
    auto still = std::make_shared<StillDataSource>();
    still->centre = {22.5, -0.1234567};
    auto picker = push(std::make_shared<VXLocationPickerViewController>(still));
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Done")));
    ASSERT_EQ(delegate_->picked.calls, 1);
    EXPECT_EQ(delegate_->picked.name, VXKitLocalizedString("Longitude") + ":-0.123457 " +
                                          VXKitLocalizedString("Latitude") + ":22.500000");
    EXPECT_EQ(delegate_->picked.location.longitude, -0.1234567);

    // Without a delegate nothing is handed over.
    picker->delegate.reset();
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Done")));
    EXPECT_EQ(delegate_->picked.calls, 1);
}

TEST_F(LocationPickerTest, ThePictureIsTheMapInPixelsWithThePinStandingOnItsCentre) {
    auto picker = push();
    ASSERT_TRUE(waitForPlaces(*picker));
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Done")));
    ASSERT_EQ(delegate_->picked.calls, 1);
    auto picture = delegate_->picked.picture;
    ASSERT_NE(picture, nullptr);
    const double scale = ui::Screen::main().scale();
    const ui::Size map = picker->mapView()->bounds().size;
    // The picture counts in pixels at scale 1, so its size is the map's points times the screen
    // scale: 375 by 300 points at scale 2 give 750 by 600 pixels.
    EXPECT_EQ(picture->scale(), 1);
    EXPECT_EQ(picture->pixelWidth(), std::lround(map.width * scale));
    EXPECT_EQ(picture->pixelHeight(), std::lround(map.height * scale));
    // The pin's red head stands above the centre; beside it and below the centre is map.
    const auto at = [&](double dx, double dy) {
        // Offsets are in points from the map's centre, down being positive, and become pixels
        // through the scale. On a map 375 by 300 at scale 2, at(0, -14) reads pixel (375, 272).
        return picture->pixelColor(static_cast<int>((map.width / 2 + dx) * scale),
                                   static_cast<int>((map.height / 2 + dy) * scale));
    };
    const ui::Color head = at(0, -14);
    EXPECT_GT(head.red, 0.7);
    EXPECT_LT(head.green, 0.45);
    // Red ten points below the centre would mean a pin centred on the point, not standing on it;
    // red forty to the right would mean that the ground itself is red.
    for (const ui::Color& ground : {at(0, 10), at(40, -14)})
        EXPECT_FALSE(ground.red > 0.7 && ground.green < 0.45);
}

TEST_F(LocationPickerTest, ADeniedLocationAlertsAndItsButtonLeaves) {
    device::LocationServices::setStatus(device::AuthorizationStatus::Denied);
    driver_.settle();
    auto picker = push();
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), VXKitLocalizedString("Location_Service"));
    EXPECT_FALSE(picker->locationManager()->isUpdatingLocation());
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();
    EXPECT_EQ(rootNav_->topViewController(), root_);
}

TEST_F(LocationPickerTest, UpdatesFollowTheAuthorisationAndTheAppsState) {
    using Status = device::AuthorizationStatus;
    struct Case {
        const char* what;
        Status status;
        Status answer;
        bool updating;
    };
    const Case cases[] = {
        {"not determined, allowed when asked", Status::NotDetermined, Status::AuthorizedWhenInUse, true},
        {"not determined, never answered", Status::NotDetermined, Status::NotDetermined, false},
        {"always", Status::AuthorizedAlways, Status::AuthorizedAlways, true},
        {"when in use", Status::AuthorizedWhenInUse, Status::AuthorizedWhenInUse, true},
        {"denied", Status::Denied, Status::Denied, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device::LocationServices::setStatus(c.status);
        device::LocationServices::setAnswer(c.answer);
        driver_.settle();
        auto picker = push();
        driver_.settle(0.5);
        ASSERT_NE(picker->locationManager(), nullptr);
        EXPECT_DOUBLE_EQ(picker->locationManager()->desiredAccuracy(), device::kLocationAccuracyKilometer);
        EXPECT_DOUBLE_EQ(picker->locationManager()->distanceFilter(), 200);
        EXPECT_EQ(picker->locationManager()->isUpdatingLocation(), c.updating);
        // The manager is read straight after each post, so updates must stop and start again
        // within the post itself. Cases that do not update have nothing to pause and skip this.
        if (c.updating) {
            auto& center = base::NotificationCenter::defaultCenter();
            center.post(ui::kApplicationDidEnterBackgroundNotification);
            EXPECT_FALSE(picker->locationManager()->isUpdatingLocation());
            center.post(ui::kApplicationWillEnterForegroundNotification);
            EXPECT_TRUE(picker->locationManager()->isUpdatingLocation());
        }
        // A denied status leaves an alert up, which must be gone before the next case pushes its
        // picker.
        if (driver_.topmostAlertView()) driver_.pressAlertButton(VXKitLocalizedString("OK"));
        rootNav_->popToRootViewControllerAnimated(false);
        driver_.settle();
    }
}

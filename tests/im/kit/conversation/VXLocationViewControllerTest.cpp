/*
 * Presents the location viewer over the root screen and checks which coordinates it accepts, how
 * it draws the pin and which title it bears. present() fills in the place before the view comes
 * up, and going back takes the viewer away so that the next one can be presented. A refused place
 * still has its annotation on the map, but its pin is hidden, nothing is selected and a line goes
 * to stderr.
 */
#include "im/kit/conversation/VXLocationViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/device/MapAnnotation.h"
#include "platform/device/MapView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class LocationViewerTest : public KeyWindowTest {
  protected:
    void SetUp() override {
        inNavigation_ = true;
        KeyWindowTest::SetUp();
    }

    // Presented as the conversation screen presents it: in a navigation controller of its own.
    std::shared_ptr<VXLocationViewController> present(device::Coordinate2D location, const std::string& name,
                                                      const std::string& title = {}) {
        auto viewer = std::make_shared<VXLocationViewController>();
        viewer->location = location;
        viewer->locationName = name;
        // An empty title is not set at all, which leaves the viewer free to use the kit's own.
        if (!title.empty()) viewer->setTitle(title);
        root_->presentViewController(ui::NavigationController::withRootViewController(viewer), true);
        driver_.settle(1);
        return viewer;
    }

};

TEST_F(LocationViewerTest, APlaceOnTheEdgesIsShownAndOneBeyondThemOrNotANumberIsRefusedWithTheLogLine) {
    struct Case {
        device::Coordinate2D location;
        bool shown;
    };
    // The edges belong to the range: latitude 90 and longitude -180 pass, 90.0001 and -180.0001 do
    // not. NaN needs a case on each axis, since every ordered comparison with it is false and a
    // check of the form value > limit would let it through.
    const Case cases[] = {
        {{22.5470, 114.1220}, true}, {{90, 0}, true},     {{-90, 180}, true},   {{0, -180}, true},
        {{90.0001, 0}, false},       {{0, -180.0001}, false}, {{kNaN, 114}, false}, {{22.5, kNaN}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.location.latitude) + ", " + std::to_string(c.location.longitude));
        // Captures around the presentation alone, so the log holds what this one viewer wrote and
        // not a line left by an earlier case.
        testing::internal::CaptureStderr();
        auto viewer = present(c.location, "水贝珠宝大厦");
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(viewer->mapView());
        auto map = viewer->mapView();
        const auto region = map->region();
        const auto annotation = viewer->annotation();
        ASSERT_TRUE(annotation);
        EXPECT_EQ(map->annotations().size(), 1u);
        auto pin = map->viewForAnnotation(annotation.get());
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->isHidden(), !c.location.isValid());  // no point for a place off the globe
        // Holds for NaN too: the hidden pin's frame must not take over the bad coordinate.
        EXPECT_TRUE(std::isfinite(pin->frame().x()) && std::isfinite(pin->frame().y()));
        if (c.shown) {
            EXPECT_EQ(log.find(VXLocationViewController::kInvalidLocationLog), std::string::npos);
            EXPECT_DOUBLE_EQ(region.center.latitude, c.location.latitude);
            EXPECT_DOUBLE_EQ(region.center.longitude, c.location.longitude);
            // 0.01 degree each way, the narrower one widened to the map's shape.
            EXPECT_GE(region.span.latitudeDelta, 0.01 - 1e-12);
            EXPECT_GE(region.span.longitudeDelta, 0.01 - 1e-12);
            // One span must still be 0.01, or the map shows more than its shape calls for.
            EXPECT_TRUE(std::abs(region.span.latitudeDelta - 0.01) < 1e-12 ||
                        std::abs(region.span.longitudeDelta - 0.01) < 1e-12);
            ASSERT_EQ(map->selectedAnnotations().size(), 1u);
            EXPECT_EQ(map->selectedAnnotations().front(), annotation);
            EXPECT_TRUE(driver_.hasText("水贝珠宝大厦"));  // the callout
        } else {
            // The newline is part of the search, so nothing may follow the text on its line.
            EXPECT_NE(log.find(std::string(VXLocationViewController::kInvalidLocationLog) + "\n"), std::string::npos);
            EXPECT_TRUE(map->selectedAnnotations().empty());
            EXPECT_FALSE(driver_.hasText("水贝珠宝大厦"));
            EXPECT_GT(region.span.latitudeDelta, 1);  // left where it was: the whole country
        }
        ASSERT_TRUE(driver_.tapBack());
        driver_.settle(1);
        EXPECT_EQ(root_->presentedViewController(), nullptr);
    }
}

TEST_F(LocationViewerTest, ThePinIsGreenWithACalloutAndTheTitleIsKeptOrTheKitsOwn) {
    auto viewer = present({23.1291, 113.2644}, "广州珠宝城");
    EXPECT_EQ(viewer->title(), "位置信息");
    EXPECT_EQ(viewer->navigationItem().title, "位置信息");
    EXPECT_EQ(viewer->annotation()->title(), "广州珠宝城");
    // The colour belongs to the pin class, so a view of another class gives null here and ends the
    // test.
    auto pin = std::dynamic_pointer_cast<device::PinAnnotationView>(
        viewer->mapView()->viewForAnnotation(viewer->annotation().get()));
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pinColor(), device::PinAnnotationColor::Green);
    EXPECT_TRUE(pin->canShowCallout());
    EXPECT_EQ(pin->reuseIdentifier(), VXLocationViewController::kPinReuseIdentifier);
    EXPECT_TRUE(driver_.hasText("返回"));
    ASSERT_TRUE(driver_.tapBack());
    driver_.settle(1);

    auto titled = present({23.1291, 113.2644}, "广州珠宝城", "面试地点");
    EXPECT_EQ(titled->title(), "面试地点");
    EXPECT_EQ(driver_.navigationStack().back(), "面试地点");
}

}  // namespace

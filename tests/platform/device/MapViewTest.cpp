/*
 * Exercises the map view in a real window: fitting and animating regions, showing the user, pins
 * with callouts, view reuse and panning. The fixture puts a 375 by 300 map in a window and
 * attaches a recorder, which logs the map's calls as short strings and can also supply annotation
 * views. Tests change the map, let time pass with settle(), then compare the log, the geometry or
 * the text the driver finds on screen. Because region changes and gestures write to the same log,
 * a test interested in only one of them clears it first.
 */
#include "platform/device/MapView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/device/ChinaDatum.h"
#include "platform/device/LocationServices.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/device/DeviceTesting.h"

using namespace device;
using kqx::testing::settle;

namespace {

// The map itself works in a shifted datum. Only the user location test converts this point for
// comparison with a receiver's fix; the pin and panning tests use it unconverted, since they need
// only relative positions.
constexpr Coordinate2D kShuibei{22.5470, 114.1220};  // WGS-84

// Writes down what the map tells, in order.
class MapRecorder : public MapViewDelegate {
  public:
    void mapViewRegionWillChangeAnimated(MapView&, bool animated) override {
        events.push_back(animated ? "will animated" : "will");
    }
    void mapViewRegionDidChangeAnimated(MapView&, bool animated) override {
        events.push_back(animated ? "did animated" : "did");
    }
    void mapViewDidUpdateUserLocation(MapView&, const UserLocation& userLocation) override {
        events.push_back("user");
        // Keeps the coordinate as the map tells it, that is after any change of datum, for
        // comparison with the converted fix.
        located = userLocation.coordinate();
    }
    void mapViewDidAddAnnotationViews(MapView&,
                                      const std::vector<std::shared_ptr<AnnotationView>>& views) override {
        events.push_back("added " + std::to_string(views.size()));
        // Callouts are switched off on views the map has already added, so the setting must still
        // count when a pin is selected later.
        if (calloutOff) {
            for (const auto& view : views) view->setCanShowCallout(false);
        }
    }
    void mapViewTouchesMoved(MapView&, const ui::Touches&) override { events.push_back("moved"); }
    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& mapView,
                                                             const std::shared_ptr<Annotation>& annotation) override {
        if (reuseIdentifier.empty()) return nullptr;
        // Asks the map for a spare view before making one. The spare is returned with its old
        // annotation untouched; binding it to the new one is left to the map, as the reuse test
        // verifies.
        if (auto reused = mapView.dequeueReusableAnnotationViewWithIdentifier(reuseIdentifier)) return reused;
        return std::make_shared<PinAnnotationView>(annotation, reuseIdentifier);
    }

    std::vector<std::string> events;
    Coordinate2D located;
    bool calloutOff = false;
    std::string reuseIdentifier;  // empty: the map's own pins
};

class MapViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
        // The 5:4 shape is behind the numbers in the region test, and the offset of 100 makes a
        // mix-up of map and window coordinates visible.
        map = std::make_shared<MapView>(ui::Rect::make(0, 100, 375, 300));
        recorder = std::make_shared<MapRecorder>();
        map->setDelegate(recorder);
        window->addSubview(map);
    }
    void TearDown() override {
        // The window still holds the map as a subview, so this drops only the fixture's share.
        // Leftover work then runs while the recorder is still alive.
        map.reset();
        window.reset();
        settle(1);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MapView> map;
    std::shared_ptr<MapRecorder> recorder;
    ui::testing::Driver driver;
};

TEST_F(MapViewTest, ARegionInMetresIsFittedToTheViewAndToldWhenItsAnimationEnds) {
    const Coordinate2D centre = ChinaDatum::wgsToGcj(kShuibei);
    const CoordinateRegion asked = coordinateRegionMakeWithDistance(centre, 2000, 2000);
    EXPECT_NEAR(asked.span.latitudeDelta, 2000 / kMetresPerDegreeLatitude, 1e-12);

    const CoordinateRegion fitted = map->regionThatFits(asked);
    // The wider view keeps the 2000 m of height and shows more ground across.
    EXPECT_NEAR(fitted.span.latitudeDelta, asked.span.latitudeDelta, 1e-12);
    // Fitting 2000 m into 300 points of height gives 6.67 m per point, so 375 points of width
    // cover 2500 m, which is 1.25 times the span asked for.
    EXPECT_NEAR(fitted.span.longitudeDelta, asked.span.longitudeDelta * 375 / 300, 1e-12);

    map->setRegion(fitted, true);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"will animated"});
    // The map reports the new centre and scale at once, even though the animation has just begun;
    // only the "did" call waits.
    EXPECT_NEAR(map->centerCoordinate().latitude, centre.latitude, 1e-12);
    EXPECT_NEAR(map->metresPerPoint(), 2000.0 / 300, 1e-6);
    settle(MapView::kAnimationDuration / 2);
    EXPECT_EQ(recorder->events.size(), 1u) << "told only when the animation ends";
    // Together with the half before it this makes one and a half durations, safely past the end of
    // the animation.
    settle(MapView::kAnimationDuration);
    EXPECT_EQ(recorder->events.back(), "did animated");

    // The centre lies in the middle of the view, and points map back to coordinates.
    const ui::Point middle = map->convertCoordinateToPoint(centre, map.get());
    // Half of 375 and half of 300. The point is relative to the map, so y is 150 and not 250,
    // which it would be in the window.
    EXPECT_NEAR(middle.x, 187.5, 1e-9);
    EXPECT_NEAR(middle.y, 150, 1e-9);
    // Both conversions pass the same null view, so the round trip must return to the starting
    // point whatever that reference is.
    const Coordinate2D back = map->convertPointToCoordinate({10, 20}, nullptr);
    const ui::Point again = map->convertCoordinateToPoint(back, nullptr);
    EXPECT_NEAR(again.x, 10, 1e-6);
    EXPECT_NEAR(again.y, 20, 1e-6);
}

TEST_F(MapViewTest, TheUserLocationIsTheReceiversFixInTheMapsDatum) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    LocationServices::setFix(kShuibei.latitude, kShuibei.longitude);
    map->setShowsUserLocation(true);
    settle(1);
    ASSERT_TRUE(map->userLocation()->location());
    const Coordinate2D expected = ChinaDatum::wgsToGcj(kShuibei);
    EXPECT_DOUBLE_EQ(recorder->located.latitude, expected.latitude);
    EXPECT_DOUBLE_EQ(recorder->located.longitude, expected.longitude);
    // Guards the comparison above: if the conversion left the point unchanged, a map that skipped
    // it would pass too. At this latitude 0.003 degrees of longitude is about 300 m.
    EXPECT_GT(std::fabs(expected.longitude - kShuibei.longitude), 0.003) << "the shift is real in China";
    // The user location is itself an annotation, so its dot is looked up in the same way as a pin.
    auto dot = map->viewForAnnotation(map->userLocation().get());
    ASSERT_TRUE(dot);
    EXPECT_FALSE(dot->isHidden());

    // Off the window the map stops locating; showing it again asks anew.
    map->removeFromSuperview();
    // The fixture's own pointer keeps the map alive while it is out of the window.
    EXPECT_FALSE(map->userLocation()->isUpdating());
    window->addSubview(map);
    EXPECT_TRUE(map->userLocation()->isUpdating());
}

TEST_F(MapViewTest, StandardPinsShowTheirTitleWhenSelectedUnlessTheCalloutIsOff) {
    for (bool calloutOff : {false, true}) {
        SCOPED_TRACE(calloutOff ? "callout off" : "callout on");
        recorder->calloutOff = calloutOff;
        // Both passes share one map. Without this the pin from the first pass, with its visible
        // title, could satisfy or spoil the text check of the second.
        map->removeAnnotations(map->annotations());
        map->setRegion(coordinateRegionMakeWithDistance(kShuibei, 2000, 2000), false);
        auto pin = std::make_shared<PointAnnotation>();
        pin->setCoordinate(kShuibei);
        pin->setTitle("深圳金辉珠宝有限公司");
        map->addAnnotation(pin);
        map->selectAnnotation(pin, true);
        settle(1);

        auto view = map->viewForAnnotation(pin.get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->className(), "PinAnnotationView");
        // Selection holds in both passes; turning the callout off hides the title but does not
        // prevent selecting.
        EXPECT_TRUE(view->isSelected());
        // The needle's tip stands on the point.
        const ui::Point tip{view->frame().midX(), view->frame().maxY()};
        // The tip is the middle of the frame's bottom edge, so the view must sit above its
        // coordinate rather than be centred on it.
        const ui::Point point = map->convertCoordinateToPoint(kShuibei, map.get());
        EXPECT_NEAR(tip.x, point.x, 1e-9);
        EXPECT_NEAR(tip.y, point.y, 1e-9);
        EXPECT_EQ(driver.hasText("深圳金辉珠宝有限公司"), !calloutOff);
    }
}

TEST_F(MapViewTest, AViewOfARemovedAnnotationIsReusedForTheNextWithItsOwnCallout) {
    recorder->reuseIdentifier = "pin";
    map->setRegion(coordinateRegionMakeWithDistance(kShuibei, 2000, 2000), false);
    auto first = std::make_shared<PointAnnotation>();
    first->setCoordinate(kShuibei);
    first->setTitle("水贝金展");
    map->addAnnotation(first);
    map->selectAnnotation(first, false);
    auto view = map->viewForAnnotation(first.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->reuseIdentifier(), "pin");
    // A view on the map is not a spare one, so nothing may be handed out while the first pin is
    // shown.
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("pin"), nullptr);  // in use

    map->removeAnnotation(first);
    auto second = std::make_shared<PointAnnotation>();
    // About 111 m north, well inside the 1000 m the region shows above its centre, so the second
    // pin is visible.
    second->setCoordinate({kShuibei.latitude + 0.001, kShuibei.longitude});
    second->setTitle("罗湖商业城");
    map->addAnnotation(second);
    settle(1);
    // The same object comes back: removing the first pin made its view spare, and the recorder
    // took it when asked for the second.
    EXPECT_EQ(map->viewForAnnotation(second.get()), view);
    EXPECT_EQ(view->annotation(), second);
    // The earlier selection and its callout went with the earlier annotation.
    EXPECT_FALSE(view->isSelected());
    EXPECT_FALSE(driver.hasText("水贝金展"));
    map->selectAnnotation(second, false);
    EXPECT_TRUE(driver.hasText("罗湖商业城"));
    map->removeAnnotation(second);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("pin"), view);
    // Taking a view removes it from the spares, so one view cannot end up serving two annotations.
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("pin"), nullptr);
}

TEST_F(MapViewTest, AFingerPansTheMapAndTheChangeIsToldWhenItLifts) {
    map->setRegion(coordinateRegionMakeWithDistance(kShuibei, 2000, 2000), false);
    settle(1);
    // Setting the region has logged its own "will" and "did"; clearing them leaves only the
    // gesture's events.
    recorder->events.clear();
    const Coordinate2D before = map->centerCoordinate();

    ASSERT_TRUE(driver.swipe(map, ui::testing::Direction::Left));
    settle(1);
    // Dragging the ground to the left brings the east into view.
    EXPECT_GT(map->centerCoordinate().longitude, before.longitude);
    EXPECT_NEAR(map->centerCoordinate().latitude, before.latitude, 1e-9);
    // Needs at least "will", one "moved" and "did", which also makes the index below valid.
    ASSERT_GE(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events.front(), "will");
    EXPECT_EQ(recorder->events[1], "moved");
    EXPECT_EQ(recorder->events.back(), "did");
    // However many moves the swipe consists of, the region change is reported finished once.
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "did"), 1);
}

}  // namespace

/*
 * Checks the search for places by words and the hand-off of map items to the maps app.
 * LocalSearch::find() answers directly, which suits the tests of matching, order and datum, while
 * a started search answers on the main run loop after a delay. Results carry GCJ coordinates,
 * although the places are compared here from WGS ones. A search ends in either a response or an
 * error, and cancelling counts as an error.
 */
#include "platform/device/LocalSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/device/ChinaDatum.h"
#include "platform/device/MapItem.h"
#include "tests/platform/device/DeviceTesting.h"

using namespace device;
using kqx::testing::settle;

namespace {

// Calls are counted, not just flagged, so that a search answered twice would show.
struct SearchAnswer {
    int calls = 0;
    std::optional<LocalSearchResponse> response;
    std::optional<LocalSearchError> error;
};

// The handler writes through a reference, so the answer must outlive the search's delivery, even
// when the search object itself does not.
LocalSearch::CompletionHandler recordSearchInto(SearchAnswer& answer) {
    return [&answer](const auto& response, const auto& error) {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        ++answer.calls;
        answer.response = response;
        answer.error = error;
    };
}

// The region is 2000 by 2000 metres, but it ranks results rather than limiting them: a search
// centred in Shenzhen still finds Beijing.
LocalSearchRequest around(const std::string& query, Coordinate2D centre) {
    return {query, coordinateRegionMakeWithDistance(centre, 2000, 2000)};
}

std::vector<std::string> namesOf(const LocalSearchResponse& response) {
    std::vector<std::string> names;
    for (const MapItem& item : response.mapItems) names.push_back(item.name);
    return names;
}

TEST(LocalSearchTest, EveryWordMustBeInTheNameOrAddressAndTheNearestComeFirst) {
    const struct {
        const char* query;
        Coordinate2D centre;
        std::vector<std::string> names;
    } cases[] = {
        {"广东省深圳市罗湖区 水贝", {22.54, 114.12}, {"水贝"}},
        {" 深圳", {22.54, 113.95}, {"科技园", "深圳市", "水贝", "罗湖区"}},
        {"深圳", {22.55, 114.12}, {"水贝", "罗湖区", "深圳市", "科技园"}},
        {"北京市", {22.55, 114.12}, {"北京市"}},
    };
    // The first two rows show that spaces split the query and that a leading one adds no empty
    // word. The second and third ask for the same word from different centres, and the order of
    // the same four places changes with the distance.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto response = LocalSearch::find(around(c.query, c.centre));
        ASSERT_TRUE(response);
        EXPECT_EQ(namesOf(*response), c.names);
    }
}

TEST(LocalSearchTest, ItemsAreInTheMapsDatumAndTheBoundingRegionHoldsThemAll) {
    auto response = LocalSearch::find(around("深圳", {22.54, 114.0}));
    ASSERT_TRUE(response);
    for (const MapItem& item : response->mapItems) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(response->boundingRegion.contains(item.placemark.location.coordinate));
        EXPECT_FALSE(item.isCurrentLocation);
    }
    // Seen from longitude 114.0 this place is the second farthest, so nearest-first order puts it
    // just before the end.
    const MapItem& shuibei = response->mapItems[response->mapItems.size() - 2];
    ASSERT_EQ(shuibei.name, "水贝");
    // The table's coordinate is shifted here in the same way, so the item must match the shifted
    // point and not the raw one.
    const Coordinate2D gcj = ChinaDatum::wgsToGcj({22.5470, 114.1220});
    EXPECT_DOUBLE_EQ(shuibei.placemark.location.coordinate.latitude, gcj.latitude);
    EXPECT_DOUBLE_EQ(shuibei.placemark.location.coordinate.longitude, gcj.longitude);
    EXPECT_EQ(shuibei.placemark.addressDictionary.SubLocality, "罗湖区");
}

TEST(LocalSearchTest, AnswersComeLaterOnMainAlsoWhenTheOwnerIsGoneAndCancelEndsThem) {
    SearchAnswer found, missing, orphan, cancelled;
    LocalSearch search(around("水贝", {22.55, 114.12}));
    search.startWithCompletionHandler(recordSearchInto(found));
    LocalSearch none(around("火星 基地", {22.55, 114.12}));
    none.startWithCompletionHandler(recordSearchInto(missing));
    {
        // The search is destroyed at the end of this block while its answer is pending. The
        // handler is still called later with its result, unlike a geocoder's.
        LocalSearch shortLived(around("科技园", {22.55, 114.12}));
        shortLived.startWithCompletionHandler(recordSearchInto(orphan));
    }
    LocalSearch stopped(around("水贝", {22.55, 114.12}));
    stopped.startWithCompletionHandler(recordSearchInto(cancelled));
    EXPECT_TRUE(search.isSearching());
    EXPECT_EQ(found.calls, 0) << "never inside start";
    stopped.cancel();
    // Moves the clock by exactly the search delay, which must be enough for all pending answers.
    settle(LocalSearch::kSearchDelay);

    EXPECT_EQ(found.calls, 1);
    ASSERT_TRUE(found.response);
    EXPECT_EQ(namesOf(*found.response), std::vector<std::string>{"水贝"});
    EXPECT_FALSE(search.isSearching());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, LocalSearchErrorPlacemarkNotFound);
    EXPECT_FALSE(missing.response);
    ASSERT_TRUE(orphan.response);
    EXPECT_EQ(namesOf(*orphan.response), std::vector<std::string>{"科技园"});
    // One call in all: the cancellation is reported, and the result that would have been due does
    // not follow it.
    EXPECT_EQ(cancelled.calls, 1);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, LocalSearchErrorCanceled);
}

TEST(LocalSearchTest, AnEmptyQueryFindsNothing) {
    // The last query is made of an ideographic space and a plain one. Both count as separators, so
    // no word is left to search for.
    for (const char* query : {"", " ", "\u3000 "}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(LocalSearch::find(around(query, {22.55, 114.12})));
    }
}

TEST(MapsAppTest, HandOffsAreKeptWithTheirItemsAndMode) {
    // An empty list is refused and leaves no record, which is why just one opening is counted
    // below.
    EXPECT_FALSE(MapsApp::openMapsWithItems({}, {}));
    Placemark place;
    place.name = "水贝";
    ASSERT_TRUE(MapsApp::openMapsWithItems({MapItem::forCurrentLocation(), MapItem::withPlacemark(place)},
                                           {DirectionsMode::Transit}));
    const auto openings = MapsApp::openings();
    ASSERT_EQ(openings.size(), 1u);
    ASSERT_EQ(openings[0].items.size(), 2u);
    EXPECT_TRUE(openings[0].items[0].isCurrentLocation);
    EXPECT_EQ(openings[0].items[1].name, "水贝");
    EXPECT_EQ(openings[0].options.directionsMode, DirectionsMode::Transit);
}

}  // namespace

/*
 * Checks geocoding in both directions against a table of places. A request returns at once, and
 * its answer arrives on the main run loop after the manual clock has moved on, so each test calls
 * settle() before it looks at the result. Failures reach the same handler as an error code. The
 * table is built in, but a settings file or setPlaces() can replace it.
 */
#include "platform/device/Geocoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "tests/platform/device/DeviceTesting.h"
#include "tests/support/SettingsOverride.h"

using namespace device;
using kqx::testing::settle;

namespace {

// The called flag tells an answer that never came from one that came with no places.
struct GeocodeAnswer {
    bool called = false;
    std::vector<Placemark> placemarks;
    std::optional<GeocodeError> error;
};

// The handler keeps a reference to answer, so the answer must live until the loop has delivered
// it. That is why the tests settle before an answer leaves its scope. A second call of the same
// handler fails the test.
Geocoder::CompletionHandler recordGeocodeInto(GeocodeAnswer& answer) {
    return [&answer](const std::vector<Placemark>& placemarks, const std::optional<GeocodeError>& error) {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        EXPECT_FALSE(answer.called) << "answered once";
        answer = {true, placemarks, error};
    };
}

Location at(double latitude, double longitude) {
    Location location;
    location.coordinate = {latitude, longitude};
    return location;
}

// Places overlap, so one point can lie in several. The point in the quarter yields quarter,
// district and city. Moving it east to 114.1600 leaves the quarter and drops the first name, while
// the city and district stay the same.
TEST(GeocoderTest, ReverseGeocodingFindsEveryPlaceHoldingThePointTheSmallestFirst) {
    const struct {
        const char* name;
        Location location;
        std::vector<std::string> placemarkNames;  // empty: no result
        const char* locality;
        const char* subLocality;
    } cases[] = {
        {"the default fix in the jewellery quarter",
         at(22.5470, 114.1220),
         {"水贝", "罗湖区", "深圳市"},
         "深圳市",
         "罗湖区"},
        {"past the quarter's edge", at(22.5470, 114.1600), {"罗湖区", "深圳市"}, "深圳市", "罗湖区"},
        {"elsewhere in Shenzhen", at(22.6000, 114.0000), {"深圳市"}, "深圳市", ""},
        {"a municipality", at(39.91, 116.40), {"北京市"}, "北京市", ""},
        {"the open sea", at(10.0, 130.0), {}, "", ""},
        {"an invalid coordinate", at(95.0, 0.0), {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Geocoder geocoder;
        GeocodeAnswer answer;
        geocoder.reverseGeocodeLocation(c.location, recordGeocodeInto(answer));
        EXPECT_TRUE(geocoder.isGeocoding());
        // Running the loop without moving the clock must deliver nothing, which shows that the
        // answer waits on time and not just on the next turn of the loop.
        base::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(answer.called) << "a lookup takes a moment";
        settle();
        ASSERT_TRUE(answer.called);
        EXPECT_FALSE(geocoder.isGeocoding());
        // Open sea and a latitude of 95 end alike: no places and the no-result code, not a
        // separate error for bad input.
        if (c.placemarkNames.empty()) {
            EXPECT_TRUE(answer.placemarks.empty());
            ASSERT_TRUE(answer.error.has_value());
            EXPECT_EQ(answer.error->code, GeocodeErrorNoResult);
            continue;
        }
        EXPECT_FALSE(answer.error.has_value());
        std::vector<std::string> names;
        for (const Placemark& mark : answer.placemarks) names.push_back(mark.name);
        EXPECT_EQ(names, c.placemarkNames);
        // Callers that read one place read the first: the most specific.
        const Placemark& mark = answer.placemarks[0];
        EXPECT_EQ(mark.locality, c.locality);
        EXPECT_EQ(mark.addressDictionary.City, c.locality);
        EXPECT_EQ(mark.addressDictionary.SubLocality, c.subLocality);
        EXPECT_EQ(mark.addressDictionary.Country, "中国");
        ASSERT_EQ(mark.addressDictionary.FormattedAddressLines.size(), 1u);
    }
}

TEST(GeocoderTest, ForwardGeocodingMatchesNamesAndAddresses) {
    Geocoder geocoder;
    GeocodeAnswer answer;
    // The text is longer than any name in the table. It is matched because the place's name stands
    // inside it, and the house number does no harm.
    geocoder.geocodeAddressString("广东省深圳市罗湖区水贝二路8号", recordGeocodeInto(answer));
    settle();
    ASSERT_FALSE(answer.placemarks.empty());
    EXPECT_EQ(answer.placemarks[0].name, "水贝");
    EXPECT_EQ(answer.placemarks[0].location.coordinate.latitude, 22.5470);

    GeocodeAnswer broad;
    // The text does not contain the name of the first place returned, so a place is also found
    // through its address.
    geocoder.geocodeAddressString("广东省", recordGeocodeInto(broad));
    settle();
    EXPECT_EQ(broad.placemarks.size(), 5u) << "everything in the province, the smallest first";
    EXPECT_EQ(broad.placemarks.front().name, "水贝");

    // An empty text must not count as a match for everything. It ends as an unknown place does.
    for (const char* text : {"", "火星"}) {
        GeocodeAnswer none;
        geocoder.geocodeAddressString(text, recordGeocodeInto(none));
        settle();
        ASSERT_TRUE(none.error.has_value()) << text;
        EXPECT_EQ(none.error->code, GeocodeErrorNoResult) << text;
    }
}

TEST(GeocoderTest, OneRequestAtATimeCancelAndOwnersThatAreGone) {
    Geocoder geocoder;
    GeocodeAnswer first, second;
    geocoder.reverseGeocodeLocation(at(22.5470, 114.1220), recordGeocodeInto(first));
    // The second request meets the first still pending and is refused as busy. The first is
    // unharmed and gets its places.
    geocoder.reverseGeocodeLocation(at(22.5470, 114.1220), recordGeocodeInto(second));
    settle();
    EXPECT_FALSE(first.error.has_value());
    ASSERT_TRUE(second.error.has_value());
    EXPECT_EQ(second.error->code, GeocodeErrorBusy);

    GeocodeAnswer cancelled;
    geocoder.reverseGeocodeLocation(at(22.5470, 114.1220), recordGeocodeInto(cancelled));
    // Cancelling still answers the handler, with its own error code, so a caller that waits is
    // released.
    geocoder.cancelGeocode();
    settle();
    ASSERT_TRUE(cancelled.error.has_value());
    EXPECT_EQ(cancelled.error->code, GeocodeErrorCanceled);

    GeocodeAnswer orphan;
    auto shortLived = std::make_unique<Geocoder>();
    shortLived->reverseGeocodeLocation(at(22.5470, 114.1220), recordGeocodeInto(orphan));
    // Destroying the geocoder differs from cancelling: the pending handler is never called, so it
    // cannot touch what went away with its owner.
    shortLived.reset();
    settle();
    EXPECT_FALSE(orphan.called);
}

TEST(GeocoderTest, ThePlacesMayComeFromAFileOfTheSandbox) {
    const std::string file = base::files::join(base::paths::home(), "places.json");
    // Held by pointer so that the setting can be ended in the middle of the test, before
    // setPlaces() is tried.
    auto override =
        std::make_unique<kqx::testing::SettingsOverride>(R"({"device.placesFile": ")" + file + R"("})");

    ASSERT_TRUE(base::files::writeAtomically(file, R"([{"name": "Test Town", "latitude": 1, "longitude": 2,
        "radius": 1000, "country": "X", "state": "S", "city": "C", "formattedAddress": "X S C"},
        {"name": "no coordinate"}, 7])"));
    // Of the three entries only the first is an object with a coordinate. The other two are
    // skipped without spoiling the list.
    ASSERT_EQ(Geocoder::places().size(), 1u);
    EXPECT_EQ(Geocoder::places()[0].placemark.addressDictionary.Country, "X");

    // The file is rewritten between calls and places() must notice. Broken JSON, an empty list and
    // a wrong top-level type all fall back to the built-in table, recognised by having more than
    // one place.
    for (const char* bad : {"not json", "[]", R"({"name": "an object"})"}) {
        ASSERT_TRUE(base::files::writeAtomically(file, bad));
        EXPECT_GT(Geocoder::places().size(), 1u) << bad << ": the built-in table stands in";
    }
    override.reset();

    Geocoder::setPlaces({});
    Geocoder geocoder;
    GeocodeAnswer answer;
    // The same point finds three places in the built-in table, so the error here comes from the
    // emptied table.
    geocoder.reverseGeocodeLocation(at(22.5470, 114.1220), recordGeocodeInto(answer));
    settle();
    EXPECT_TRUE(answer.error.has_value()) << "a test may empty the table";
}

}  // namespace

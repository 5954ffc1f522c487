#include <gtest/gtest.h>

#include <cmath>

#include "Classes/Kit/models/KQLocationConverter.h"
#include "tests/Classes/Kit/models/LocationTesting.h"

namespace {

using Coordinate = KQLocationConverter::Coordinate;

constexpr double kSixDecimals = 0.5e-6;

// One point of Beijing through every conversion: these values are what the backend's stored
// coordinates were made with.
TEST(KQLocationConverterTest, BeijingThroughAllDatums) {
    const Coordinate gcj = KQLocationConverter::transformFromWGSToGCJ({39.9, 116.4});
    expectNear(gcj, {39.901404, 116.406243}, kSixDecimals);

    const Coordinate bd = KQLocationConverter::transformFromGCJToBaidu(gcj);
    expectNear(bd, {39.907578, 116.412920}, kSixDecimals);

    // The reverse is the textbook rule, so the round trip does not come home exactly.
    const Coordinate back = KQLocationConverter::transformFromBaiduToGCJ(bd);
    expectNear(back, {39.901248, 116.406534}, kSixDecimals);
    EXPECT_GT(std::fabs(back.longitude - gcj.longitude), 0.0002);

    const Coordinate wgs = KQLocationConverter::transformFromGCJToWGS(gcj);
    expectNear(wgs, {39.900004, 116.399998}, kSixDecimals);
}

TEST(KQLocationConverterTest, GcjToBaiduKeepsTheStoredCoordinatesRule) {
    // z = |p| + 0.00002 * sqrt(lat * pi), theta = atan2 + 0.000003 * cos(lon * pi): written out
    // here independently of the converter.
    const double lat = 31.2304;
    const double lon = 121.4737;
    const double pi = 3.141592653589793;
    const double z = std::sqrt(lon * lon + lat * lat) + 0.00002 * std::sqrt(lat * pi);
    const double theta = std::atan2(lat, lon) + 0.000003 * std::cos(lon * pi);
    const Coordinate bd = KQLocationConverter::transformFromGCJToBaidu({lat, lon});
    EXPECT_DOUBLE_EQ(bd.latitude, z * std::sin(theta) + 0.006);
    EXPECT_DOUBLE_EQ(bd.longitude, z * std::cos(theta) + 0.0065);
}

TEST(KQLocationConverterTest, OutOfChinaBoundsAreStrict) {
    struct Case {
        Coordinate point;
        bool outside;
    };
    const Case cases[] = {
        {{39.9, 116.4}, false},    {{39.9, 72.004}, false},   {{39.9, 137.8347}, false},
        {{0.8293, 116.4}, false},  {{55.8271, 116.4}, false}, {{39.9, 72.0039}, true},
        {{39.9, 137.8348}, true},  {{0.8292, 116.4}, true},   {{55.8272, 116.4}, true},
        {{48.8566, 2.3522}, true}, {{-33.86, 151.2}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KQLocationConverter::isLocationOutOfChina(c.point), c.outside)
            << c.point.latitude << "," << c.point.longitude;
    }
}

TEST(KQLocationConverterTest, OutsideChinaWgsAndGcjAreTheSame) {
    const Coordinate paris{48.8566, 2.3522};
    const Coordinate gcj = KQLocationConverter::transformFromWGSToGCJ(paris);
    EXPECT_EQ(gcj.latitude, paris.latitude);
    EXPECT_EQ(gcj.longitude, paris.longitude);
    // The search's first midpoint is the input itself.
    const Coordinate wgs = KQLocationConverter::transformFromGCJToWGS(paris);
    EXPECT_DOUBLE_EQ(wgs.latitude, paris.latitude);
    EXPECT_DOUBLE_EQ(wgs.longitude, paris.longitude);
}

TEST(KQLocationConverterTest, GcjToWgsInvertsWgsToGcjAcrossChina) {
    const Coordinate points[] = {{22.5431, 114.0579},
                                 {31.2304, 121.4737},
                                 {30.5728, 104.0668},
                                 {45.8038, 126.5350},
                                 {43.8256, 87.6168}};
    for (const Coordinate& wgs : points) {
        const Coordinate found =
            KQLocationConverter::transformFromGCJToWGS(KQLocationConverter::transformFromWGSToGCJ(wgs));
        // The search stops within 0.00001 degrees (sum of both offsets) in GCJ-02.
        EXPECT_LT(std::fabs(found.latitude - wgs.latitude) + std::fabs(found.longitude - wgs.longitude), 2e-5)
            << wgs.latitude << "," << wgs.longitude;
    }
}

TEST(KQLocationConverterTest, OffsetFunctionsAtTheOrigin) {
    // At x = y = 0 every sine vanishes: only the constant terms remain.
    EXPECT_DOUBLE_EQ(KQLocationConverter::transformLatWithX(0, 0), -100.0);
    EXPECT_DOUBLE_EQ(KQLocationConverter::transformLonWithX(0, 0), 300.0);
    // x = 1, y = 0: sin(6*pi), sin(2*pi), sin(pi) are zero up to rounding.
    EXPECT_NEAR(KQLocationConverter::transformLatWithX(1, 0), -100.0 + 2.0 + 0.2, 1e-9);
    EXPECT_NEAR(KQLocationConverter::transformLonWithX(1, 0),
                300.0 + 1.0 + 0.1 + 0.1 +
                    (40.0 * std::sin(3.141592653589793 / 3.0) + 150.0 * std::sin(3.141592653589793 / 12.0) +
                     300.0 * std::sin(3.141592653589793 / 30.0)) *
                        2.0 / 3.0,
                1e-9);
}

}  // namespace

/*
 * Converts points from WGS to GCJ and back, and expects the round trip to return the start within
 * 1e-7 degrees, about a centimetre of latitude.
 */
#include "platform/device/ChinaDatum.h"

#include <gtest/gtest.h>

using device::ChinaDatum;
using device::Coordinate2D;

TEST(ChinaDatumTest, AMapsPointGoesBackToTheReceiversCoordinate) {
    const struct {
        const char* where;
        Coordinate2D wgs;
    } cases[] = {
        {"Shenzhen's jewellery quarter", {22.5470, 114.1220}},
        {"Beijing", {39.9042, 116.4074}},
        {"Urumqi", {43.8256, 87.6168}},
        {"San Francisco", {37.7749, -122.4194}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Coordinate2D shown = ChinaDatum::wgsToGcj(c.wgs);
        const Coordinate2D back = ChinaDatum::gcjToWgs(shown);
        EXPECT_NEAR(back.latitude, c.wgs.latitude, 1e-7);
        EXPECT_NEAR(back.longitude, c.wgs.longitude, 1e-7);
        // Outside China the round trip must change nothing at all, so the comparison here is
        // exact.
        if (ChinaDatum::isOutOfChina(c.wgs)) {
            EXPECT_EQ(back.latitude, c.wgs.latitude);
            EXPECT_EQ(back.longitude, c.wgs.longitude);
        }
    }
}

#pragma once

#include <gtest/gtest.h>

#include "Classes/Kit/models/KQLocationConverter.h"

// Latitude and longitude each within the tolerance; by default the two are the same point.
inline void expectNear(KQLocationConverter::Coordinate actual, KQLocationConverter::Coordinate expected,
                       double tolerance = 1e-9) {
    EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
    EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

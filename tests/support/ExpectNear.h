#pragma once
// Component-wise closeness of two vectors, both shown when it fails.
#include "engine/math/Vector3.h"

#include <gtest/gtest.h>

namespace testkit {

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString("F5") << " vs " << expected.ToString("F5");
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString("F5") << " vs " << expected.ToString("F5");
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString("F5") << " vs " << expected.ToString("F5");
}

} // namespace testkit

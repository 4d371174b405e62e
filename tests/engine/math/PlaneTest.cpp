// Rays against a plane: ahead, behind, through the origin and parallel.
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Plane, RaycastGivesTheDistanceAheadAndRefusesParallelAndBackwardRays) {
    const Plane table(Vector3::up, Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(table.GetDistanceToPoint({5, 3, 1}), 1.0f);
    struct Case {
        Ray ray;
        bool hit;
        float enter;
    } cases[] = {
        {Ray({1, 10, 1}, {0, -1, 0}), true, 8},
        {Ray({0, 6, 0}, {3, -4, 0}), true, 5}, // slanted: the distance along the unit direction
        {Ray({0, 10, 0}, {0, 1, 0}), false, -8},
        {Ray({0, 2, 0}, {0, -1, 0}), false, 0},
        {Ray({0, 10, 0}, {1, 0, 0}), false, 0},
        {Ray({0, 10, 0}, {1, 1e-7f, 0}), false, 0}, // within the tolerance of parallel
        {Ray({0, 10, 0}, {0, 0, 0}), false, 0},
    };
    for (const Case& c : cases) {
        float enter = -1;
        EXPECT_EQ(table.Raycast(c.ray, enter), c.hit) << c.ray.ToString();
        EXPECT_NEAR(enter, c.enter, 1e-4f) << c.ray.ToString();
        if (c.hit) {
            EXPECT_NEAR(c.ray.GetPoint(enter).y, 2.0f, 1e-5f);
        }
    }
}

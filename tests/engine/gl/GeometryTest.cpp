/*
 * Builds triangles for rect fills, bordered rects and line strips and checks them by area, bounds
 * and single vertices, with no drawing involved. CoveredArea serves as the common measure: a shape
 * that leaves gaps or overlaps itself gives another area than expected. A second group checks how
 * boxes follow a transform and which ones a camera's view may contain; it needs a world of its
 * own, because the camera is a component on an object.
 */
#include "engine/gl/Geometry.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::gl;

// Spans x from 10 to 50 and y from 20 to 40. Being off the origin, it shows up a fill that forgets
// to add the rect's position.
const Rect kRect(10, 20, 40, 20); // area 800
const Rect kFullUv(0, 0, 1, 1);

struct FillCase {
    const char* name;
    FillShape shape;
    // Which edge or corner the fill starts from depends on the shape; for a vertical fill, 1 is
    // the top.
    int origin;
    float amount;
    bool clockwise;
    float coveredFraction;
};

TEST(GeometryTest, FillsCoverTheirShareOfTheRect) {
    const FillCase cases[] = {
        {"horizontal half", FillShape::Horizontal, 0, 0.5f, true, 0.5f},
        {"vertical quarter from the top", FillShape::Vertical, 1, 0.25f, true, 0.25f},
        {"radial 360 half", FillShape::Radial360, 0, 0.5f, true, 0.5f},
        {"radial 360 quarter", FillShape::Radial360, 2, 0.25f, false, 0.25f},
        {"radial 360 whole", FillShape::Radial360, 1, 1.0f, true, 1.0f},
        {"radial 180 half", FillShape::Radial180, 0, 0.5f, true, 0.5f},
        {"radial 90 whole", FillShape::Radial90, 3, 1.0f, false, 1.0f},
        {"nothing", FillShape::Radial360, 0, 0.0f, true, 0.0f},
        {"amount above one is whole", FillShape::Horizontal, 0, 3.0f, true, 1.0f},
    };
    for (const auto& c : cases) {
        Geometry g;
        AddFilled(g, kRect, kFullUv, Color::white, c.shape, c.origin, c.amount, c.clockwise);
        // The tolerance is one hundredth of the rect, 8 units of area.
        EXPECT_NEAR(CoveredArea(g), 800.0f * c.coveredFraction, 800.0f * 0.01f) << c.name;
        // Area alone would accept a fill of the right size in the wrong place, so the vertices are
        // also held inside the rect.
        for (const auto& v : g.vertices) {
            EXPECT_GE(v.x, kRect.xMin() - 1e-3f) << c.name;
            EXPECT_LE(v.x, kRect.xMax() + 1e-3f) << c.name;
            EXPECT_GE(v.y, kRect.yMin() - 1e-3f) << c.name;
            EXPECT_LE(v.y, kRect.yMax() + 1e-3f) << c.name;
        }
    }
}

TEST(GeometryTest, RadialFillTurnsFromItsOriginInItsDirection) {
    // From the bottom, a clockwise half covers the left side; counter-clockwise the right.
    for (bool clockwise : {true, false}) {
        Geometry g;
        AddFilled(g, Rect(0, 0, 10, 10), kFullUv, Color::white, FillShape::Radial360, 0, 0.5f, clockwise);
        // The mean x of the vertices tells which side the half lies on, whatever the number and
        // order of triangles: the rect's middle is at 5.
        float sumX = 0;
        for (const auto& v : g.vertices) sumX += v.x;
        const float meanX = sumX / float(g.vertices.size());
        if (clockwise) EXPECT_LT(meanX, 5.0f);
        else EXPECT_GT(meanX, 5.0f);
    }
}

TEST(GeometryTest, SlicedCornersKeepTheirSizeAndShrinkWhenTheRectIsSmaller) {
    Geometry g;
    AddSliced(g, Rect(0, 0, 100, 50), kFullUv, Vector4(10, 10, 10, 10), Vector4(0.1f, 0.1f, 0.1f, 0.1f), Color::white, true);
    // Three by three pieces with four vertices each; neighbours share none, as they would have to
    // for fewer.
    EXPECT_EQ(g.vertices.size(), 9u * 4u);
    EXPECT_NEAR(CoveredArea(g), 5000.0f, 1e-2f);
    // The bottom-left corner piece: 10 x 10 showing the texture's first tenth.
    EXPECT_FLOAT_EQ(g.vertices[2].x, 10);
    EXPECT_FLOAT_EQ(g.vertices[2].y, 10);
    EXPECT_FLOAT_EQ(g.vertices[2].u, 0.1f);

    Geometry hollow;
    AddSliced(hollow, Rect(0, 0, 100, 50), kFullUv, Vector4(10, 10, 10, 10), Vector4(0.1f, 0.1f, 0.1f, 0.1f), Color::white,
              false);
    // The middle is 100 - 20 wide and 50 - 20 high, so leaving it out takes 2400 from 5000.
    EXPECT_NEAR(CoveredArea(hollow), 5000.0f - 80.0f * 30.0f, 1e-2f);

    Geometry small; // borders of 30 + 30 in a rect 20 wide: both halve to 10, no middle column
    AddSliced(small, Rect(0, 0, 20, 100), kFullUv, Vector4(30, 10, 30, 10), Vector4(0.3f, 0.1f, 0.3f, 0.1f), Color::white,
              true);
    // The shrunken borders still cover the whole 20 by 100 without overlapping.
    EXPECT_NEAR(CoveredArea(small), 2000.0f, 1e-2f);
    for (const auto& v : small.vertices) EXPECT_LE(v.x, 20.0f + 1e-4f);
}

TEST(GeometryTest, LineStripsHaveTheirWidthAcrossTheViewAndRunUAlongTheLength) {
    Geometry g;
    AddLineStrip(g, {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)}, {0.2f, 0.2f, 0.4f},
                 {Color::red, Color::green, Color::blue}, Vector3(0, 0, -10), Vector3::zero);
    ASSERT_EQ(g.vertices.size(), 6u);
    // Three points make two segments of two triangles each, so 12 indices; the six vertices are a
    // pair for each point, shared by the segments that meet there.
    EXPECT_EQ(g.indices.size(), 12u);
    // Seen from -z, the strip spreads along y.
    EXPECT_NEAR(std::abs(g.vertices[0].y - g.vertices[1].y), 0.2f, 1e-4f);
    EXPECT_NEAR(std::abs(g.vertices[4].y - g.vertices[5].y), 0.4f, 1e-4f);
    // The middle point lies 3 along a strip of length 4. Counting points instead of length would
    // give 0.5.
    EXPECT_NEAR(g.vertices[2].u, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(g.vertices[4].b, 1.0f);

    Geometry none; // one point, or widths that do not match the points, draw nothing
    AddLineStrip(none, {Vector3::zero}, {1}, {Color::white}, Vector3::back, Vector3::zero);
    AddLineStrip(none, {Vector3::zero, Vector3::one}, {1}, {Color::white, Color::white}, Vector3::back, Vector3::zero);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(GeometryTest, FitAspectCentresTheLargestRectOfTheAspect) {
    // The height limits a square here: 100 by 100, with (200 - 100) / 2 = 50 left on each side.
    Rect wide = FitAspect(Rect(0, 0, 200, 100), 1.0f);
    EXPECT_FLOAT_EQ(wide.x, 50);
    EXPECT_FLOAT_EQ(wide.width, 100);
    // Now the width limits: 100 wide at aspect 2 is 50 high, leaving (200 - 50) / 2 = 75 below.
    Rect tall = FitAspect(Rect(0, 0, 100, 200), 2.0f);
    EXPECT_FLOAT_EQ(tall.y, 75);
    EXPECT_FLOAT_EQ(tall.height, 50);
}

} // namespace

namespace {

using namespace engine;
using namespace engine::gl;

TEST(GeometryTest, BoundsFollowTheirTransformAndBoxesOutsideTheViewAreLeftOut) {
    const Bounds unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The box has half sizes of 0.5, doubled to 1 by the scale. Turned by 45 degrees about y, its
    // reach along x and z is cos 45 + sin 45, the square root of 2, while y stays at 1.
    const Bounds turned = TransformBounds(unit, Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 45, 0), Vector3(2, 2, 2)));
    EXPECT_NEAR(turned.center.x, 1, 1e-5f);
    EXPECT_NEAR(turned.center.z, 3, 1e-5f);
    EXPECT_NEAR(turned.extents.x, std::sqrt(2.0f), 1e-4f) << "a turned box needs a wider box around it";
    EXPECT_NEAR(turned.extents.y, 1, 1e-5f);
    EXPECT_NEAR(turned.extents.z, std::sqrt(2.0f), 1e-4f);

    World world("frustum");
    World::Scope scope(world);
    // Left at its default place, at the origin looking along +z, which the positions of the cases
    // rely on.
    auto* camera = GameObject::Create("Camera")->AddComponent<render::Camera>();
    camera->farClipPlane = 100;
    const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const struct {
        const char* what;
        Vector3 centre;
        float size;
        bool visible;
    } cases[] = {
        {"ahead", Vector3(0, 0, 10), 1, true},
        {"behind the camera", Vector3(0, 0, -10), 1, false},
        {"beyond the far plane", Vector3(0, 0, 150), 1, false},
        {"far to the side", Vector3(60, 0, 10), 1, false},
        {"far above", Vector3(0, 40, 10), 1, false},
        {"reaching into the view from the side", Vector3(20, 0, 10), 30, true},
        {"around the camera", Vector3(0, 0, 0), 4, true},
    };
    // The box reaching in from the side has its centre at x = 20 but spans 5 to 35, so a test of
    // the centre alone would get it wrong.
    for (const auto& c : cases)
        EXPECT_EQ(MayBeVisible(viewProjection, Bounds(c.centre, Vector3(c.size, c.size, c.size))), c.visible) << c.what;
    world.Shutdown();
}

} // namespace

// Colour, rectangle, box and matrix value types.
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/base/Exceptions.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

using namespace engine;
using testkit::ExpectNear;

// Each row pins both directions: the colour must give the listed hue, saturation and value, and
// those results fed back must give the colour again.
TEST(Color, HsvConversionsRoundTripAndKeepHdrValues) {
    struct Case { Color rgb; float h, s, v; };
    // Hue is a fraction of a full turn, so green is 1/3. In the last row red is the largest
    // channel and blue exceeds green: (0 - 0.5) / 6 = -1/12, which has to wrap up to 11/12. Gray
    // and black have no hue, and black has no largest channel to divide by, so zeros are expected
    // there.
    const Case cases[] = {
        {Color::red, 0, 1, 1},          {Color::green, 1 / 3.0f, 1, 1}, {Color::blue, 2 / 3.0f, 1, 1},
        {Color(1, 1, 0), 1 / 6.0f, 1, 1}, {Color(0.5f, 0.25f, 0.25f), 0, 0.5f, 0.5f},
        {Color(0.25f, 0.25f, 0.5f), 2 / 3.0f, 0.5f, 0.5f}, {Color::gray, 0, 0, 0.5f}, {Color::black, 0, 0, 0},
        {Color(1, 0, 0.5f), 11 / 12.0f, 1, 1},
    };
    for (const Case& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f) << c.rgb.ToString();
        EXPECT_NEAR(s, c.s, 1e-6f) << c.rgb.ToString();
        EXPECT_NEAR(v, c.v, 1e-6f) << c.rgb.ToString();
        // HSV carries no alpha, so the way back is expected to be opaque whatever alpha the source
        // had.
        EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(c.rgb.r, c.rgb.g, c.rgb.b, 1)) << c.rgb.ToString();
    }
    // A value above 1 survives by default; passing false as the fourth argument limits the result
    // to 1.
    EXPECT_EQ(Color::HSVToRGB(0, 1, 2), Color(2, 0, 0));
    EXPECT_EQ(Color::HSVToRGB(0, 1, 2, false), Color(1, 0, 0));
    EXPECT_EQ(Color::HSVToRGB(1, 1, 1), Color::red); // hue 1 wraps to red
    // With saturation 0 the hue drops out and all three channels equal the value, here 3.
    EXPECT_EQ(Color::HSVToRGB(0.5f, 0, 3), Color(3, 3, 3));
}

TEST(Color, ArithmeticConversionsAndText) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Lerp limits its factor to 1, so 3 lands on the end colour, while LerpUnclamped extrapolates:
    // 0 + (1 - 0) * 2 = 2, alpha included.
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color::white, 2), Color(2, 2, 2, 2));
    EXPECT_EQ(Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(Color::white.WithAlpha(0.25f), Color(1, 1, 1, 0.25f));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);

    Color fromBytes = Color32(255, 0, 51, 128);
    EXPECT_EQ(fromBytes, Color(1, 0, 0.2f, 128 / 255.0f));
    // Channels are limited to 0..1 before scaling by 255, then rounded: 2 becomes 255, -1 becomes
    // 0, and 0.5 * 255 = 127.5 becomes 128.
    EXPECT_EQ(Color32(Color(2, -1, 0.5f, 0.2f)), Color32(255, 0, 128, 51));
    // The byte lerp drops the fraction, so 127.5 gives 127 here and not the 128 of the conversion
    // above.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 255, 255, 255), 0.5f), Color32(127, 127, 127, 127));

    EXPECT_EQ(Color::white.ToString(), "RGBA(1.000, 1.000, 1.000, 1.000)");
    // 0.0625 lies exactly between 0.062 and 0.063; the tie goes to the even digit.
    EXPECT_EQ(Color(0.5f, 0.25f, 0.0625f, 0).ToString(), "RGBA(0.500, 0.250, 0.062, 0.000)");
    EXPECT_EQ(Color::red.ToString("F1"), "RGBA(1.0, 0.0, 0.0, 1.0)");
    EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
}

TEST(Rect, EdgesContainsAndOverlaps) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.center(), Vector2(25, 40));
    // Moving the left edge from 10 to 0 widens the rectangle from 30 to 40.
    r.SetXMin(0);
    EXPECT_EQ(r, Rect(0, 20, 40, 40)); // the max edge stays
    // Centring keeps the size, so the minimum becomes 0 - 40 / 2 = -20.
    r.SetCenter(Vector2(0, 0));
    EXPECT_EQ(r, Rect(-20, -20, 40, 40));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));

    Rect box(0, 0, 10, 10);
    struct Case { Vector2 p; bool inside; };
    // Minimum edges are inside and maximum edges outside, so two rectangles side by side never
    // both claim a point on their shared edge.
    const Case points[] = {{{0, 0}, true}, {{5, 5}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.01f, 5}, false}};
    for (const Case& c : points) EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.ToString();

    // A negative size puts the minimum edge at 10 and the maximum at 0, so no point can lie
    // between them unless the extra argument allows inverted rectangles.
    Rect inverted(10, 10, -10, -10);
    EXPECT_FALSE(inverted.Contains(Vector3(5, 5, 0)));
    EXPECT_TRUE(inverted.Contains(Vector3(5, 5, 0), true));

    EXPECT_TRUE(box.Overlaps(Rect(9, 9, 5, 5)));
    EXPECT_FALSE(box.Overlaps(Rect(10, 0, 5, 5))); // touching edges only
    // Put in order, this rectangle spans -5 to 5 and does cover part of the box, but that counts
    // only when inversion is allowed.
    EXPECT_FALSE(box.Overlaps(Rect(5, 5, -10, -10)));
    EXPECT_TRUE(box.Overlaps(Rect(5, 5, -10, -10), true));

    // Both directions clamp: 2 is treated as 1 and gives y = 10, and -3 / 10 is raised to 0.
    EXPECT_EQ(Rect::NormalizedToPoint(box, Vector2(0.5f, 2)), Vector2(5, 10));
    EXPECT_EQ(Rect::PointToNormalized(box, Vector2(2.5f, -3)), Vector2(0.25f, 0));
    EXPECT_EQ(Rect(1, 2, 3, 4.5f).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.50)");
}

TEST(Bounds, EncapsulateContainsIntersectsClosestPoint) {
    // The second argument is the full size, not the half extents: centre 1 and size 2 span 0 to 2.
    Bounds b(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_EQ(b.min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 2, 2));
    EXPECT_TRUE(b.Contains(Vector3(2, 2, 2))); // faces count as inside
    EXPECT_FALSE(b.Contains(Vector3(2.01f, 1, 1)));

    b.Encapsulate(Vector3(-2, 1, 5));
    EXPECT_EQ(b.min(), Vector3(-2, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 2, 5));
    // This box spans (9, -1, -1) to (11, 1, 1), so it moves the maximum x and also the minimum y
    // and z.
    b.Encapsulate(Bounds(Vector3(10, 0, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.max(), Vector3(11, 2, 5));
    EXPECT_EQ(b.min(), Vector3(-2, -1, -1));

    Bounds unit(Vector3::zero, Vector3::one);
    // The boxes meet at x = 0.5. Unlike Rect::Overlaps, contact alone counts here.
    EXPECT_TRUE(unit.Intersects(Bounds(Vector3(1, 0, 0), Vector3::one))); // touching
    EXPECT_FALSE(unit.Intersects(Bounds(Vector3(1.01f, 0, 0), Vector3::one)));
    EXPECT_EQ(unit.ClosestPoint(Vector3(3, 0.2f, -4)), Vector3(0.5f, 0.2f, -0.5f));
    EXPECT_EQ(unit.ClosestPoint(Vector3(0.1f, 0.2f, 0.3f)), Vector3(0.1f, 0.2f, 0.3f));
    // The nearest face is at x = 0.5, so the squared distance is (1.5 - 0.5)^2 = 1.
    EXPECT_FLOAT_EQ(unit.SqrDistance(Vector3(1.5f, 0, 0)), 1.0f);
    // The amount is added to the whole size, half on each side: size 1 becomes 2.
    unit.Expand(1);
    EXPECT_EQ(unit.size(), Vector3(2, 2, 2));
    EXPECT_EQ(unit.ToString(), "Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00)");
}

TEST(Matrix4x4, TrsTransformsAndInverts) {
    Vector3 position(1, 2, 3), scale(2, 3, 4);
    Quaternion rotation = Quaternion::Euler(10, 45, -30);
    Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
    Vector3 p(0.5f, -1, 2);
    // The expected value spells out the order: scale first, then rotate, then translate.
    // MultiplyVector below leaves out the translation.
    ExpectNear(m.MultiplyPoint3x4(p), position + rotation * Vector3::Scale(p, scale));
    ExpectNear(m.MultiplyPoint(p), position + rotation * Vector3::Scale(p, scale));
    ExpectNear(m.MultiplyVector(p), rotation * Vector3::Scale(p, scale));
    ExpectNear(m.GetPosition(), position);

    // The rightmost factor acts first, so this product must match TRS.
    Matrix4x4 composed = Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(scale);
    EXPECT_EQ(composed, m);
    EXPECT_TRUE((m * m.inverse()).isIdentity());
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    // A rotation has determinant 1, which leaves the product of the scales, 2 * 3 * 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
    // A zero scale on one axis cannot be undone; the inverse is then the zero matrix.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);

    Matrix4x4 t = m.transpose();
    EXPECT_EQ(t(0, 3), m(3, 0));
    EXPECT_EQ(t(3, 0), m(0, 3));
    // The translation sits in the last column, so row 0 ends with its x.
    EXPECT_EQ(m.GetRow(0).w, position.x);
    EXPECT_THROW(m(4, 0), IndexOutOfRangeException);

    // Projective divide.
    Matrix4x4 project = Matrix4x4::identity;
    // The bottom row now copies z into w, so (2, 4, 2) has w = 2 and the divide gives (1, 2, 1).
    project.m32 = 1;
    project.m33 = 0;
    ExpectNear(project.MultiplyPoint(Vector3(2, 4, 2)), Vector3(1, 2, 1));
    EXPECT_EQ(Matrix4x4::identity.ToString(),
              "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
}

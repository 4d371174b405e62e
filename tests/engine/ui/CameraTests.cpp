/*
 * Checks the camera's conversions between world, viewport and screen space, and the screen metrics
 * they depend on. Points are projected and compared with hand-worked positions, turned back into
 * world space, or compared with the result of the camera's matrices. Screen holds shared static
 * state, so the fixture sets it to 800 by 600 before each test, and the expected pixel values rely
 * on that size.
 */
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/support/WorldFixture.h"

#include <cmath>

namespace {

using namespace engine;
using render::Camera;
using render::Screen;

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public testkit::WorldFixture {
protected:
    // The test framework builds a new fixture for each test, so sizes set by the metrics test
    // don't carry over.
    CameraTest() { Screen::SetSize(800, 600); }
    Camera* MakeCamera(Vector3 position, Vector3 euler) {
        auto* go = GameObject::Create("Camera");
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(Quaternion::Euler(euler));
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, PerspectiveProjectionOfKnownPoints) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    ExpectNear(cam->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10});
    // At distance d the half height of the view is d·tan(30°).
    float halfHeight = 10 * std::tan(30 * Mathf::Deg2Rad);
    // At depth 10 the half height is 10 * tan(30°), about 5.77, which lands on the top row at 600.
    // The half width is that times 800/600, about 7.70, and lands on the right edge at 800. The z
    // of the result is the distance in front of the camera.
    ExpectNear(cam->WorldToScreenPoint({0, halfHeight, 0}), {400, 600, 10});
    ExpectNear(cam->WorldToScreenPoint({halfHeight * 800.0f / 600.0f, 0, 0}), {800, 300, 10});
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTrip) {
    const struct {
        bool orthographic;
        Vector3 position, euler, point;
    } cases[] = {
        {false, {0, 0, -10}, {0, 0, 0}, {1, 2, 3}},
        {false, {3, 4, 5}, {20, 40, 10}, {-2, 6, 14}},
        {true, {0, 0, -10}, {0, 0, 0}, {2, -1, 5}},
        {true, {1, 2, 3}, {0, 90, 0}, {9, 2.5f, 4}},
    };
    for (const auto& c : cases) {
        Camera* cam = MakeCamera(c.position, c.euler);
        cam->orthographic = c.orthographic;
        // The result keeps the depth in z, without which the pixel alone couldn't be turned back
        // into one point.
        Vector3 screen = cam->WorldToScreenPoint(c.point);
        ExpectNear(cam->ScreenToWorldPoint(screen), c.point, 1e-2f);
        // The ray through that pixel passes through the point.
        Ray ray = cam->ScreenPointToRay(screen);
        Vector3 toPoint = c.point - ray.origin;
        // The part of the offset that runs along the ray, given a direction of unit length. What
        // is left after subtracting it is the point's distance from the ray.
        Vector3 along = ray.direction * Vector3::Dot(toPoint, ray.direction);
        EXPECT_LT((toPoint - along).magnitude(), 1e-2f);
        // Measured along the view direction, the ray starts on the near plane and not at the
        // camera's position.
        EXPECT_NEAR(Vector3::Dot(ray.origin - c.position, cam->transform()->forward()), cam->nearClipPlane, 1e-3f);
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithViewportPoints) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({2, 1, -8}, {10, -15, 0});
        cam->orthographic = ortho;
        Vector3 p{1, 2, 4};
        // MultiplyPoint3x4 returns three components, so w = 1 is added by hand before the
        // projection.
        Vector4 clip = cam->projectionMatrix() * Vector4(cam->worldToCameraMatrix().MultiplyPoint3x4(p).x,
                                                        cam->worldToCameraMatrix().MultiplyPoint3x4(p).y,
                                                        cam->worldToCameraMatrix().MultiplyPoint3x4(p).z, 1);
        Vector3 vp = cam->WorldToViewportPoint(p);
        // Dividing by w gives -1 to 1 across the view, and halving and adding 0.5 turns that into
        // 0 to 1, so the centre 0 becomes 0.5.
        EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ViewportRectAndMainCamera) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    // An enabled camera isn't enough to be the main one: it needs the tag, and the last check
    // shows that a tagged camera drops out when disabled.
    EXPECT_EQ(Camera::main(), nullptr);
    cam->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), cam);
    // The right half of the screen: x starts at 0.5 * 800 = 400 and the width is 400. A point
    // straight ahead lands in the middle of that area, at 400 + 200 = 600, not at the screen's
    // centre.
    cam->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_EQ(cam->pixelRect(), Rect(400, 0, 400, 600));
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {600, 300, 10});
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ScreenMetricsAreKeptSane) {
    int changes = 0;
    Screen::changed().Add(engine::Unowned([&] { ++changes; }));
    // A minimised window reports no size: the screen keeps one pixel.
    Screen::SetSize(0, 600);
    EXPECT_EQ(Screen::width(), 1);
    Screen::SetSize(1024, 768);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1024, 768)); // the whole screen stays safe
    // Once set explicitly, the safe area no longer grows with the screen: it stays 944 wide at
    // 2000. At 500 it is cut at the right edge, leaving 500 - 40 = 460.
    Screen::SetSafeArea(Rect(40, 0, 944, 768));
    Screen::SetSize(2000, 1000);
    EXPECT_EQ(Screen::safeArea(), Rect(40, 0, 944, 768));
    Screen::SetSize(500, 500);
    EXPECT_EQ(Screen::safeArea(), Rect(40, 0, 460, 500)); // clipped to the screen
    Screen::ResetSafeArea();
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 500, 500));
    Screen::SetDpi(-5);
    EXPECT_EQ(Screen::dpi(), 0);
    // NaN compares false with everything, so a plain test for a negative value would let it
    // through.
    Screen::SetDpi(std::nanf(""));
    EXPECT_EQ(Screen::dpi(), 0);
    render::ScreenMetrics same = Screen::metrics();
    Screen::Set(same);
    // Six calls alter the size or the safe area and the first SetDpi makes seven. The NaN leaves
    // the value at 0 and setting equal metrics alters nothing, so neither raises the event.
    EXPECT_EQ(changes, 7);
}

} // namespace

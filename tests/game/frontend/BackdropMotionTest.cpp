// The menu backdrop's motions: the wrap zone's three modes and its mirror, the clouds' drift,
// the texture scroll's loop (and that it always lets a frame pass), the spinner and the pulse.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/BackdropMotions.h"
#include "game/frontend/MainMenuCloudsManager.h"
#include "game/frontend/RectTransformPacmanWrap.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;
using Mode = RectTransformPacmanWrap::TriggerMode;

class Backdrop : public testkit::WorldFixture {
protected:
    // A zone from -100 to 100 on both axes.
    RectTransformPacmanWrap* Zone(Mode mode, bool wrapY = true, bool symmetric = false) {
        auto* rect = engine::ui::RectTransform::Require(engine::GameObject::Create("Zone"));
        rect->SetSizeDelta({200, 200});
        rect->gameObject()->SetActive(false);
        auto* zone = rect->gameObject()->AddComponent<RectTransformPacmanWrap>();
        zone->_TriggerMode = mode;
        zone->_WrapY = wrapY;
        zone->_SymmetricWrap = symmetric;
        rect->gameObject()->SetActive(true);
        return zone;
    }
};

TEST_F(Backdrop, TheZoneWrapsByItsMode) {
    struct Case {
        Mode mode;
        float centre, halfWidth;
        float shift;
    };
    const Case cases[] = {
        // Its right side is past the boundary, its left side not yet: it keeps moving.
        {Mode::FullyOutside, 95, 10, 0},
        // Fully past: placed with its right side on the left boundary.
        {Mode::FullyOutside, 115, 10, -100 - 125},
        {Mode::FullyOutside, -115, 10, 100 + 125},
        // Crossing the boundary already jumps, inside against the opposite one.
        {Mode::BoundaryCross, 95, 10, -100 - 85},
        {Mode::ToroidalCenter, 130, 10, -200},
        {Mode::ToroidalCenter, 50, 10, 0},
    };
    for (const auto& c : cases) {
        auto* zone = Zone(c.mode, false);
        zone->ComputeShifts({c.centre, 0}, {c.halfWidth, 10});
        EXPECT_FLOAT_EQ(zone->horizontalShiftAmount, c.shift) << int(c.mode) << " at " << c.centre;
        EXPECT_EQ(zone->didWrapHorizontally, c.shift != 0);
        engine::Object::DestroyImmediate(zone->gameObject());
    }
}

TEST_F(Backdrop, ASymmetricWrapMirrorsTheOtherAxis) {
    auto* zone = Zone(Mode::FullyOutside, true, true);
    zone->_WrapX = false;
    auto* cloud = engine::ui::RectTransform::Create("Cloud", engine::ui::RectTransform::Of(zone->gameObject()));
    cloud->SetSizeDelta({20, 20});
    cloud->transform()->SetLocalPosition({30, 115, 0});
    zone->TryWrap(cloud);
    EXPECT_TRUE(zone->didWrapVertically);
    EXPECT_NEAR(cloud->transform()->localPosition().x, -30, 0.001f);
    EXPECT_NEAR(cloud->transform()->localPosition().y, -100 - 10, 0.001f);
}

TEST_F(Backdrop, CloudsDriftOneWayAndComeBackThroughTheZone) {
    auto* zone = Zone(Mode::FullyOutside, false);
    auto* root = engine::ui::RectTransform::Of(zone->gameObject());
    auto* cloud = engine::ui::RectTransform::Create("Cloud", root);
    cloud->SetSizeDelta({20, 20});
    auto* low = engine::ui::RectTransform::Create("Min", root);
    auto* high = engine::ui::RectTransform::Create("Max", root);
    low->transform()->SetLocalPosition({-50, 0, 0});
    high->transform()->SetLocalPosition({50, 0, 0});
    auto* go = engine::GameObject::Create("Clouds");
    go->SetActive(false);
    auto* clouds = go->AddComponent<MainMenuCloudsManager>();
    clouds->_WrapZone = zone;
    clouds->_Clouds = {cloud};
    clouds->_MinSpawnPosition = low;
    clouds->_MaxSpawnPosition = high;
    clouds->_RandomFlip = false;
    go->SetActive(true);
    const float start = cloud->transform()->localPosition().x;
    EXPECT_TRUE(start >= -50 && start <= 50) << start;
    // Half a second at 50 to 100 a second: not yet far enough to leave the zone.
    Frames(5, 0.1f);
    const float moved = cloud->transform()->localPosition().x - start;
    EXPECT_GE(std::abs(moved), 25 - 0.01f);
    EXPECT_EQ(moved > 0, clouds->_MovingRight);
    // Long enough to leave the zone several times: it never strays past a boundary by more than its width.
    for (int i = 0; i < 200; ++i) {
        Frame(0.1f);
        EXPECT_LE(std::abs(cloud->transform()->localPosition().x), 100 + 20 + 10 + 0.01f);
    }
}

TEST_F(Backdrop, TheTextureScrollLoopsAndAlwaysLetsAFramePass) {
    auto* go = engine::GameObject::Create("Sky");
    engine::ui::RectTransform::Require(go);
    go->SetActive(false);
    auto* raw = go->AddComponent<engine::ui::RawImage>();
    auto* looper = go->AddComponent<RawImageWrapScrollLooper>();
    looper->useUnscaledTime = false;
    go->SetActive(true);
    // One loop of a whole texture width brings the offset back to where it started.
    world.StepSeconds(1.0f, 0.02f);
    EXPECT_GT(raw->uvRect().x, 0.1f);
    world.StepSeconds(1.5f, 0.02f);
    EXPECT_NEAR(raw->uvRect().x, 0.0f, 0.001f);
    looper->scrollDuration = 0;
    looper->pauseDuration = 0;
    looper->SetEnabled(false);
    looper->SetEnabled(true);
    Frames(5);
    EXPECT_NEAR(raw->uvRect().x, 0.0f, 0.001f);
}

TEST_F(Backdrop, TheSpinnerTurnsHalfATurnASecondAndThePulseStaysInItsRange) {
    auto* go = engine::GameObject::Create("Spinner");
    auto* rect = engine::ui::RectTransform::Require(go);
    auto* spinner = go->AddComponent<UIRotatingSpinner>();
    spinner->rotatingPack = rect;
    world.StepSeconds(0.5f, 0.05f);
    EXPECT_NEAR(spinner->rotationAux.z, 90, 9.1f);
    EXPECT_FLOAT_EQ(ScalePulse::PingPong(0.1f, 0.3f), 0.1f);
    EXPECT_FLOAT_EQ(ScalePulse::PingPong(0.5f, 0.3f), 0.1f);
    EXPECT_FLOAT_EQ(ScalePulse::PingPong(0.6f, 0.3f), 0.0f);
    auto* pulse = engine::GameObject::Create("Pulse")->AddComponent<ScalePulse>();
    auto* image = pulse->gameObject()->AddComponent<engine::ui::Image>();
    pulse->image = image;
    for (int i = 0; i < 60; ++i) {
        Frame(0.1f);
        const float s = image->rectTransform()->transform()->localScale().x;
        EXPECT_TRUE(s >= 2.5f - 0.001f && s <= 2.8f + 0.001f) << s;
    }
}

} // namespace

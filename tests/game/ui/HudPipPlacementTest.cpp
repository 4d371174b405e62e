// Pips placed through a real camera: over the point while it is on screen, on the canvas
// border towards it (with the arrow turned outwards) while it is off screen or behind the
// camera, scaled by the ape's distance; and the room pip's events for what its room needs.
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/HudPips.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using engine::Vector2;
using engine::Vector3;
using Orvane::UI::ExternalHudPipUiElement;
using Orvane::UI::HudPipUiElement;

// Checks pip placement by choosing a viewport position and working out where the target must stand
// for the camera to see it there. Aim moves the target, Place runs Reposition and returns the
// anchored position, and CarrotDegrees reads the arrow. The tests change the fixture's camera,
// screen and pip between placements. Screen and canvas differ in size, so an expected value shows
// which of the two it was measured in. The last test leaves the geometry aside and records the
// events of a room pip.
class PipPlacement : public testkit::WorldFixture {
protected:
    PipPlacement() {
        auto* eye = engine::GameObject::Create("Camera");
        cam = eye->AddComponent<engine::render::Camera>();
        // Matches the 1600 by 900 screen; a test that changes the screen's proportions has to set
        // the aspect again.
        cam->SetAspect(16.0f / 9.0f);
        screen = engine::ui::RectTransform::Create("Screen");
        screen->SetSizeDelta({1600, 900});
        canvas = engine::ui::RectTransform::Create("Canvas", screen);
        canvas->SetSizeDelta({1920, 1080});
        pip = engine::ui::RectTransform::Create("Pip", canvas)->gameObject()->AddComponent<HudPipUiElement>();
        pip->rectTransform = engine::ui::RectTransform::Of(pip);
        pip->carrotTransform = engine::ui::RectTransform::Create("Carrot", pip->rectTransform.Get());
        pip->showWhenTrackedObjectIsOnScreen = true;
        pip->onScreenVerticalOffset = 20;
        target = engine::GameObject::Create("Target")->transform();
        pip->Initialize(target, false);
    }

    // Puts the target where the camera sees it at viewport (x, y), `depth` in front (behind when negative).
    void Aim(float x, float y, float depth) {
        // Inverts the perspective projection: at distance d the view reaches d * tan(fov / 2) up
        // from its centre and aspect times that sideways. Viewport x 0.75 is thus halfway from the
        // centre to the right edge. The camera stays at the origin looking along z, and its aspect
        // is read here, so set it before calling.
        const float halfH = std::tan(cam->fieldOfView * engine::Mathf::Deg2Rad / 2), a = cam->aspect();
        const float d = std::fabs(depth);
        // Behind the camera the projection divides by a negative depth, which flips both axes.
        // Flipping the offset too makes the camera report the requested x and y.
        const float sign = depth < 0 ? -1.0f : 1.0f;
        target->SetPosition({(x - 0.5f) * 2 * d * halfH * a * sign, (y - 0.5f) * 2 * d * halfH * sign, depth});
    }
    Vector2 Place(std::optional<Vector3> player = std::nullopt) {
        pip->Reposition(*cam, *screen, *canvas, player);
        return pip->rectTransform->anchoredPosition();
    }
    float CarrotDegrees() const { return pip->carrotTransform->transform()->localRotation().eulerAngles().z; }

    engine::render::Camera* cam = nullptr;
    engine::ui::RectTransform* screen = nullptr;
    engine::ui::RectTransform* canvas = nullptr;
    HudPipUiElement* pip = nullptr;
    engine::Transform* target = nullptr;
};

void ExpectNear(Vector2 got, Vector2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.5f) << what;
    EXPECT_NEAR(got.y, want.y, 0.5f) << what;
}

TEST_F(PipPlacement, OnScreenThePipSitsOverThePointAndOffScreenOnTheBorderTowardsIt) {
    Aim(0.75f, 0.5f, 10);
    // A quarter of the screen's 1600 is 400; on the 1920 canvas it would be 480. The 20 is
    // onScreenVerticalOffset.
    ExpectNear(Place(), {400, 20}, "on screen: the screen offset and the vertical shift");
    EXPECT_NEAR(CarrotDegrees(), 0, 1e-3f);

    pip->showWhenTrackedObjectIsOnScreen = false;
    ExpectNear(Place(), {1920, 1080}, "hidden beyond the canvas corner");

    Aim(1.5f, 0.5f, 10); // right of the screen
    // The vertical offset applies only on screen, so y is 0 here, and x stops at half the canvas
    // width.
    ExpectNear(Place(), {960, 0}, "the right border");
    EXPECT_NEAR(CarrotDegrees(), 90, 1e-2f);

    Aim(0.52f, 2.0f, 10); // far above: the line meets the top border
    // From the canvas centre the point lies at (38.4, 1620). Scaling by 540 / 1620 to reach the
    // top edge leaves x at 12.8.
    ExpectNear(Place(), {540 * (1920 * 0.52f - 960) / 1620, 540}, "the top border");

    // Behind the camera the viewport point is mirrored: (0.25, 0.75) is placed as (-0.25, -0.75).
    Aim(0.25f, 0.75f, -10);
    // This gives (-1440, -1350). The line to it meets the bottom edge at x = -576, short of the
    // side border at -960, so the pip sits on the bottom edge.
    const float cx = 1920 * -0.25f - 960, cy = 1080 * -0.75f - 540;
    const float x = (-540) / (cy / cx);
    ExpectNear(Place(), {x, -540}, "behind: towards the lower left");
    EXPECT_LT(x, 0);
}

TEST_F(PipPlacement, TheOnScreenTestIsStrictAtTheBufferAndLimitsUltraWideScreens) {
    // The usable half width less the buffer is 790 units on a 1600 wide screen.
    for (float px : {789.0f, 791.0f}) {
        Aim(0.5f + px / 1600, 0.5f, 10);
        const Vector2 at = Place();
        if (px < 790) ExpectNear(at, {px, 20}, "just inside the buffer");
        else ExpectNear(at, {960, 0}, "just outside the buffer");
    }
    screen->SetSizeDelta({3000, 1000}); // wider than 7:3: only 2333 units count
    cam->SetAspect(3);
    // Half of 2333 is about 1167, so 1300 falls outside and 1000 inside, although the screen
    // itself reaches to 1500.
    Aim(0.5f + 1300.0f / 3000, 0.5f, 10);
    EXPECT_NEAR(Place().x, 960, 0.5f) << "a side band of an ultra-wide screen counts as off screen";
    Aim(0.5f + 1000.0f / 3000, 0.5f, 10);
    // 1000 lies past the canvas border at 960: an on-screen pip is not clamped to the canvas.
    EXPECT_NEAR(Place().x, 1000, 0.5f);
}

TEST_F(PipPlacement, ThePipScalesWithTheApesDistanceUnlessItIsSmall) {
    pip->distanceScalingMinDistance = 2;
    pip->distanceScalingMaxDistance = 12;
    pip->scaleAtMinDistance = 1.5f;
    pip->scaleAtMaxDistance = 0.5f;
    // Puts the target at (0, 0, 10), so the distance of a player follows from its z.
    Aim(0.5f, 0.5f, 10);
    struct Case {
        std::optional<Vector3> player;
        bool small;
        float scale;
    };
    // The scale runs from 1.5 at distance 2 to 0.5 at 12. A player at z 3 is 7 away, halfway,
    // which gives 1.0. One at 9.5 is nearer than the minimum and one at -40 beyond the maximum, so
    // they get the end values. A small pip or a missing player gets the far scale.
    for (const Case& c : {Case{Vector3(0, 0, 3), false, 1.0f}, Case{Vector3(0, 0, 9.5f), false, 1.5f},
             Case{Vector3(0, 0, -40), false, 0.5f}, Case{Vector3(0, 0, 3), true, 0.5f}, Case{std::nullopt, false, 0.5f}}) {
        pip->alwaysSmall = c.small;
        Place(c.player);
        EXPECT_NEAR(pip->transform()->localScale().x, c.scale, 1e-4f) << c.small << (c.player ? c.player->z : -1);
    }
    pip->worldParent = nullptr;
    pip->rectTransform->SetAnchoredPosition({1, 2});
    EXPECT_EQ(Place(), Vector2(1, 2)) << "without a tracked point the pip stays";
}

TEST_F(PipPlacement, ARoomPipTellsItsFloorAndNeedsAnEmergencyOverAnEmergentTask) {
    auto* room = engine::ui::RectTransform::Create("RoomPip", canvas)->gameObject()->AddComponent<ExternalHudPipUiElement>();
    std::string heard;
    // Each listener appends its word, so the string shows which events ran and in what order.
    auto note = [&](const char* what) { return engine::Unowned([&heard, what] { heard += std::string(what) + " "; }); };
    room->onRoomIsUpstairs.AddListener(note("up"));
    room->onRoomIsDownstairs.AddListener(note("down"));
    room->onRoomIsSameFloor.AddListener(note("same"));
    room->onRepresentsOnlyNormalPips.AddListener(note("normal"));
    room->onRepresentsEmergency.AddListener(note("emergency"));
    room->onRepresentsEmergentTask.AddListener(note("emergent"));
    room->onRepresentsHelpRequest.AddListener(note("help"));
    room->onDoesntRepresentHelpRequest.AddListener(note("nohelp"));
    using Where = ExternalHudPipUiElement::RelativeRoomLocation;
    // An emergency and an emergent task are both flagged, yet only the emergency event is raised.
    room->SetPipInfo(true, true, false, Where::Upstairs, {});
    EXPECT_EQ(heard, "emergency nohelp up ");
    heard.clear();
    room->SetPipInfo(false, true, true, Where::Downstairs, {}); // help without a name list
    EXPECT_EQ(heard, "emergent nohelp down ");
    heard.clear();
    room->SetPipInfo(false, false, false, Where::SameFloor, {});
    EXPECT_EQ(heard, "normal nohelp same ");
    heard.clear();
    // The floor is handled last, so an unknown location throws when the task and help events have
    // already gone out.
    EXPECT_THROW(room->SetPipInfo(false, false, false, static_cast<Where>(7), {}), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(heard, "normal nohelp ") << "the other events ran first";
}

} // namespace

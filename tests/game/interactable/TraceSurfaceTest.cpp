// The trace surface's texel maths and aim assist, the rotation tick sounds, and the visual
// state setters.
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/interactable/InteractableHelpers.h"
#include "game/interactable/InteractableWheel.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace Orvane::Interactable;
using engine::Vector2;
using engine::Vector3;

namespace {

// Only the cursor's point on the surface's plane matters here.
struct CursorAt : ITaskInput {
    // World coordinates: {10, 0, 0} is the middle of the surface built by the fixture below. A
    // test aims by assigning this before it calls the surface.
    Vector3 point;
    bool IsTasksCursorClicked() override { return false; }
    bool CurrentDeviceTypeIsGamepad() override { return false; }
    bool IsUsingVirtualCursor() override { return false; }
    Vector2 GetTasksJoystickValues() override { return {}; }
    Vector2 GetTasksMouseDelta() override { return {}; }
    Vector2 GetTasksNavigateValues() override { return {}; }
    Vector2 CursorPosition() override { return {}; }
    Vector2 NormalizedCursorPosition() override { return {}; }
    engine::Ray GetCursorRay() override { return engine::Ray(Vector3::zero, Vector3(0, 0, 1)); }
    Vector3 RaycastCursorToCameraFacingPlane(Vector3) override { return point; }
    void ResetTaskTouchDelta() override {}
};

// Builds a surface away from the world origin with a quad twice as wide as high, so a mix-up of
// world and local positions, or of the two axes, changes the expected texels. The fixture owns the
// cursor whose address the surface is given, so tests steer it by writing `cursor.point`.
class TraceSurfaceTest : public testkit::WorldFixture {
protected:
    TraceSurfaceTest() {
        auto* go = engine::GameObject::Create("Surface");
        go->transform()->SetPosition({10, 0, 0});
        auto* quad = engine::GameObject::Create("Quad");
        quad->transform()->SetParent(go->transform());
        // Zeroed after parenting, so the quad's centre is the surface's own position, world x =
        // 10.
        quad->transform()->SetLocalPosition(Vector3::zero);
        quad->transform()->SetLocalScale({2, 1, 1});
        surface = go->AddComponent<InteractableLineTraceComponent>();
        surface->TextureTransform = quad->transform();
        surface->SetTaskInput(&cursor);
    }
    InteractableLineTraceComponent* surface = nullptr;
    CursorAt cursor;
};

TEST_F(TraceSurfaceTest, WorldPointsMapToTexelsRoundedHalfToEven) {
    struct Case {
        Vector3 local;
        bool inside;
        Vector2 texel;
    };
    // Surface 2 x 1 units, 64 texels a side: 32 texels per unit across, 64 up.
    const Case cases[] = {
        {{0, 0, 0}, true, {32, 32}},
        {{-1, -0.5f, 0}, true, {0, 0}},
        {{1, 0, 0}, false, {0, 0}},          // the far edge is outside
        {{0, 0.5f, 0}, false, {0, 0}},
        {{0.999f, 0.49f, 0}, true, {64, 63}}, // just inside rounds up to TextureSize
        {{-1.01f, 0, 0}, false, {0, 0}},
        {{0.015625f, 0, 0}, true, {32, 32}},  // 32.5 -> 32
        {{0.046875f, 0, 0}, true, {34, 32}},  // 33.5 -> 34
    };
    // A local point maps to ((x + 1) * 32, (y + 0.5) * 64) before rounding. For (0.999, 0.49) that
    // is (63.968, 63.36), which rounds to (64, 63), so an inside point can yield an x of 64. For x
    // = 0.015625 it is 32.5, a tie that goes to the even 32.
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the outside cases prove that the call itself
        // writes (0, 0) and does not leave the argument untouched.
        Vector2 texel{-1, -1};
        EXPECT_EQ(surface->WorldPosToTexel(Vector3(10, 0, 0) + c.local, texel), c.inside) << c.local.x << "," << c.local.y;
        EXPECT_EQ(texel, c.texel) << c.local.x << "," << c.local.y;
    }
}

TEST_F(TraceSurfaceTest, AimAssistTurnsTowardsTheNearestValidTexelAheadWithinItsAngle) {
    struct Case {
        const char* name;
        std::set<std::pair<int, int>> valid;
        Vector2 dir;
        bool found;
        Vector2 best;
    };
    // Texel (34, 33) lies (2, 1) from the cursor's texel, a vector of length sqrt(5). Scaled to
    // length one it is (2s, s), about (0.894, 0.447).
    const float s = 1 / std::sqrt(5.0f);
    // The cursor is on texel (32, 32).
    const Case cases[] = {
        {"ahead within the angle", {{34, 33}}, {1, 0}, true, {2 * s, s}},
        {"behind the push", {{34, 33}}, {-1, 0}, false, {-1, 0}},
        {"outside the angle", {{32, 34}}, {1, 0.1f}, false, {1, 0.1f}},
        {"nearer but wider loses to the first straight one", {{34, 32}, {33, 33}}, {1, 0}, true, {1, 0}},
        {"nearest and straightest", {{33, 32}, {34, 32}}, {1, 0}, true, {1, 0}},
        {"none valid", {}, {0, 1}, false, {0, 1}},
        {"outside the radius window", {{35, 32}}, {1, 0}, false, {1, 0}},
    };
    // The quad's centre, which maps to texel (32, 32). From there (33, 33) is 1.41 texels away but
    // 45 degrees off the push, and loses to (34, 32), 2 away and straight ahead. Texel (35, 32) is
    // straight ahead too, but at 3 texels it is not considered.
    cursor.point = {10, 0, 0};
    for (const Case& c : cases) {
        // The surface asks about texels as float vectors, while the sets hold integer pairs, hence
        // the casts.
        surface->SetValidTexelFunc([&](Vector2 t) { return c.valid.count({static_cast<int>(t.x), static_cast<int>(t.y)}) > 0; });
        Vector2 best;
        // When nothing is found, `best` must hold the push unchanged, so both components are
        // checked in the failing cases as well.
        EXPECT_EQ(surface->GetAimAssistBestDirection(c.dir, best), c.found) << c.name;
        EXPECT_NEAR(best.x, c.best.x, 1e-5f) << c.name;
        EXPECT_NEAR(best.y, c.best.y, 1e-5f) << c.name;
    }
    // Off the surface there is no assist.
    cursor.point = {30, 0, 0};
    Vector2 best;
    // The point is 20 units from the centre of a quad 2 units wide. The push still comes back in
    // `best`, as it does when no texel is valid.
    EXPECT_FALSE(surface->GetAimAssistBestDirection({1, 0}, best));
    EXPECT_EQ(best, Vector2(1, 0));
}

class RotationTicksTest : public testkit::WorldFixture {};

TEST_F(RotationTicksTest, TicksWhenTheAnglePassesAStep) {
    struct Case {
        float a, b;
        bool straddles;
    };
    // A multiple belongs with the angles just below it: 20 to 30 only reaches the step and gives
    // false, while 30 to 40 leaves it and gives true. Turning back from 35 to 25 counts as well,
    // and so does 359 to 1 across the wrap.
    const Case cases[] = {{25, 35, true}, {359, 1, true}, {10, 20, false}, {30, 40, true}, {20, 30, false}, {35, 25, true}, {0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(LocalRotationSfxPlayer::AnglesStraddleSomeMultipleOf(c.a, c.b, 30), c.straddles) << c.a << " -> " << c.b;
    // A step of zero has no multiples to pass, so it is refused with an exception.
    EXPECT_THROW(LocalRotationSfxPlayer::AnglesStraddleSomeMultipleOf(1, 2, 0), engine::ArgumentException);

    auto* go = engine::GameObject::Create("Dial");
    // Kept inactive until the dial stands at 25 degrees, so the component starts from that angle.
    // The first frame's tick depends on it: 25 to 35 passes 30.
    go->SetActive(false);
    go->transform()->SetLocalEulerAngles({0, 0, 25});
    auto* sfx = go->AddComponent<LocalRotationSfxPlayer>();
    go->SetActive(true);
    EXPECT_FLOAT_EQ(sfx->DegreesPerTick(), 30);
    // The frames form a sequence, each compared with the one before: 25 to 35 ticks, 35 to 40 does
    // not, 40 to 359 and 359 to 1 do, and staying at 1 does not.
    const std::pair<float, bool> frames[] = {{35, true}, {40, false}, {359, true}, {1, true}, {1, false}};
    for (auto [angle, ticks] : frames) {
        go->transform()->SetLocalEulerAngles({0, 0, angle});
        EXPECT_EQ(sfx->Step(), ticks) << angle;
    }
}

class SettersTest : public testkit::WorldFixture {};

TEST_F(SettersTest, IndexedSettersSwitchStatesAndIgnoreIndicesOutsideTheirArrays) {
    auto* go = engine::GameObject::Create("Lever");
    auto* position = go->AddComponent<Helpers::PositionSetter>();
    position->positionStates = {{0, 0, 0}, {0, 1, 0}};
    auto* rotation = go->AddComponent<Helpers::RotationSetter>();
    rotation->rotationStates = {{0, 0, 0}, {0, 0, 90}};
    auto* image = engine::GameObject::Create("Lamp")->AddComponent<engine::ui::Image>();
    auto* imageColor = go->AddComponent<Helpers::ImageColorSetter>();
    imageColor->image = image;
    imageColor->colors = {engine::Color(1, 0, 0, 1), engine::Color(0, 1, 0, 1)};
    auto* text = engine::GameObject::Create("Label")->AddComponent<engine::ui::Text>();
    text->SetText("ok");
    auto* textColor = go->AddComponent<Helpers::TextColorSetter>();
    textColor->text = text;
    textColor->colors = {engine::Color(0, 0, 1, 1)};
    auto* add = go->AddComponent<Helpers::TextStringAdd>();
    add->text = text;

    position->SetPositionState(1);
    rotation->SetRotationState(1);
    imageColor->SetColor(1);
    textColor->SetColor(0);
    // Index 2 is the first one past the two-entry arrays, -1 lies below them and 7 well beyond.
    // `textColor` has a single entry, so for it 2 is already past the end by more than one.
    for (int bad : {-1, 2, 7}) {
        position->SetPositionState(bad);
        rotation->SetRotationState(bad);
        imageColor->SetColor(bad);
        textColor->SetColor(bad);
    }
    // An ignored index must leave the recorded state alone as well as the transform, so both are
    // checked.
    EXPECT_EQ(position->currentState, 1);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(rotation->currentState, 1);
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(image->color(), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(text->color(), engine::Color(0, 0, 1, 1));
    // The text is joined with no separator, so the caller supplies the space: "3 " and "ok" give
    // "3 ok".
    add->AddStringAtTheBeginning("3 ");
    EXPECT_EQ(text->text(), "3 ok");
}

} // namespace

// The camera hand-over helpers against a local ape on a manual clock: following it once it
// comes, leaving it looking where a scripted camera looked, the look override, the cursor
// hider and an object riding along.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/input/CursorManager.h"
#include "game/player/CameraFollowHelpers.h"
#include "game/player/PlayerController.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/LocalSession.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::render::VirtualCamera;
using ::Player::PlayerController;
using namespace Orvane::Player;

// Compares plain numbers without wrapping, so 359.9 and 0 count as far apart. Expected angles have
// to be written in the 0..360 form in which the look is read.
void ExpectLook(Vector2 actual, Vector2 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "pitch";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "yaw";
}

class CameraFollowHelpers : public testkit::GameWorldFixture {
protected:
    // The local ape is static state that outlives the fixture. Clearing it here, before the
    // session member is destroyed, keeps the next test from starting with a dangling pointer.
    ~CameraFollowHelpers() override { PlayerController::SetLocal(nullptr); }
    // A bare ape of this peer's single-player session, spawned so its look replicates.
    PlayerController* SpawnLocalApe() {
        auto* go = GameObject::Create("Ape");
        go->AddComponent<engine::net::NetworkObject>();
        go->transform()->SetPosition({4, 0, 2});
        auto* handle = GameObject::Create("CameraHandle");
        handle->transform()->SetParent(go->transform());
        auto* ape = go->AddComponent<PlayerController>();
        ape->CameraHandle = handle->transform();
        EXPECT_NE(session.Spawn(go), nullptr);
        // Done last, so whatever looks for the local ape finds one that is already spawned and has
        // its camera handle.
        PlayerController::SetLocal(ape);
        return ape;
    }
    testkit::LocalSession session;
    template <class T>
    T* ScriptedCamera(Quaternion rotation) {
        // The rotation and the virtual camera are in place before T is added, because a helper may
        // look for its camera as soon as it is created: the camera-less case below logs its error
        // without a frame being run.
        auto* go = GameObject::Create("ScriptedCamera");
        go->transform()->SetRotation(rotation);
        go->AddComponent<VirtualCamera>();
        return go->AddComponent<T>();
    }
    static constexpr float kDt = 1.0f / 60.0f;
};

// The helper must keep looking for the ape frame by frame, then hand its yaw over when it is
// disabled. Pitch is dropped, so the ape ends up looking level.
TEST_F(CameraFollowHelpers, AScriptedCameraFollowsTheApeOnceItComesAndLeavesItLookingAlongItsYawLevel) {
    auto* follow = ScriptedCamera<CameraFollowPlayer>(Quaternion::Euler(25, -90, 0));
    auto* camera = follow->GetComponent<VirtualCamera>();
    Frame(kDt);
    EXPECT_FALSE(camera->follow.IsSet()) << "no ape yet";
    PlayerController* ape = SpawnLocalApe();
    Frame(kDt);
    EXPECT_EQ(camera->follow.Get(), ape->CameraHandle.Get()) << "the first frame after the ape came";
    // Disabling is what triggers the hand-over. Euler(25, -90, 0) gives pitch 0 and yaw -90 + 360
    // = 270.
    follow->SetEnabled(false);
    ExpectLook(ape->CameraLookRotation.Get(), Vector2{0, 270}, 1e-3f);

    // Without the following, and for yaws either side of zero (each read 0..360).
    struct Row {
        Quaternion rotation;
        float yaw;
    };
    // The pitches of -30 and 10 must vanish, and the yaw of -10 must read as 350. This helper
    // leaves the camera's follow target unset although an ape exists.
    for (const Row row : {Row{Quaternion::Euler(-30, 45, 0), 45}, Row{Quaternion::Euler(10, -10, 0), 350},
                          Row{Quaternion::Euler(0, 180, 0), 180}}) {
        auto* set = ScriptedCamera<CameraSetRotationOnDisable>(row.rotation);
        Frame(kDt);
        EXPECT_FALSE(set->GetComponent<VirtualCamera>()->follow.IsSet());
        // Here the whole object is switched off, where the case above disabled just the component;
        // both have to hand the yaw over.
        set->gameObject()->SetActive(false);
        ExpectLook(ape->CameraLookRotation.Get(), Vector2{0, row.yaw}, 1e-3f);
    }

    // A camera object without a virtual camera says so and hands nothing back.
    log.Clear();
    auto* bare = GameObject::Create("NoCamera")->AddComponent<CameraSetRotationOnDisable>();
    // An ASSERT, because the next line indexes the first message. The log was cleared before, so
    // the single error comes from creating this helper.
    ASSERT_EQ(log.Messages(engine::LogType::Error).size(), 1u);
    EXPECT_NE(log.Messages(engine::LogType::Error)[0].find("NoCamera"), std::string::npos);
    // A look that no earlier row left behind, so finding it unchanged shows that the helper
    // without a camera wrote nothing.
    ape->SetCameraLookRotation({5, 5});
    bare->SetEnabled(false);
    ExpectLook(ape->CameraLookRotation.Get(), Vector2{5, 5}, 1e-6f);
}

TEST_F(CameraFollowHelpers, TheLookOverrideLastsWhileEnabledTheCursorHidesAndAFollowerRidesAlong) {
    // Enabled before any ape: disabling it later leaves the ape's override alone.
    auto* early = GameObject::Create("EarlyOverride")->AddComponent<CameraLookRotationOverride>();
    PlayerController* ape = SpawnLocalApe();
    // Set by hand, as another holder of the override would. The early helper found no ape when it
    // was enabled, so it has nothing to take back when disabled.
    ape->CameraLookRotationHasOverride = true;
    early->SetEnabled(false);
    EXPECT_TRUE(ape->CameraLookRotationHasOverride.Get());
    // Cleared again so that the rows below start without an override and can show that it is their
    // helper that sets it.
    ape->CameraLookRotationHasOverride = false;

    struct Row {
        Quaternion rotation;
        Vector2 look;
    };
    // Unlike the yaw hand-over, the override keeps the pitch: -20 becomes 340 and -45 becomes 315.
    // The object is inactive while it is being set up, so the helper is first enabled with its
    // rotation already in place.
    for (const Row row : {Row{Quaternion::Euler(20, 30, 0), {20, 30}}, Row{Quaternion::Euler(-20, -45, 0), {340, 315}}}) {
        auto* go = GameObject::Create("LookOverride");
        go->SetActive(false);
        go->transform()->SetRotation(row.rotation);
        auto* over = go->AddComponent<CameraLookRotationOverride>();
        go->SetActive(true);
        EXPECT_TRUE(ape->CameraLookRotationHasOverride.Get());
        ExpectLook(ape->CameraLookRotationOverrideValue.Get(), row.look, 1e-3f);
        go->SetActive(false);
        EXPECT_FALSE(ape->CameraLookRotationHasOverride.Get());
        EXPECT_FALSE(over->wasOverrideActive);
    }

    auto* cursor = GameObject::Create("Cursor")->AddComponent<Orvane::Input::CursorManager>();
    auto* hider = GameObject::Create("HideCursor")->AddComponent<CameraHideCursorWhenEnabled>();
    auto hidden = cursor->LayerState(Orvane::Input::CursorStateLayer::Game);
    EXPECT_EQ(hidden.realCursor, Orvane::Input::MouseCursorState::HiddenAndConfinedToWindow);
    EXPECT_EQ(hidden.virtualState, Orvane::Input::VirtualCursorState::Hidden);
    hider->SetEnabled(false);
    // The layer must return to the cursor manager's configured default, not merely to some visible
    // state.
    EXPECT_EQ(cursor->LayerState(Orvane::Input::CursorStateLayer::Game), cursor->defaultGameCursorState) << "the layer's own again";

    auto* rider = GameObject::Create("Rider")->AddComponent<FollowPlayer>();
    ape->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 60, 0));
    Frame(kDt);
    testkit::ExpectNear(rider->transform()->position(), engine::Vector3{1, 2, 3}, 1e-5f);
    // A quaternion and its negative are the same rotation, hence the absolute value. Above 0.9999
    // the two rotations differ by less than about 1.6 degrees.
    EXPECT_GT(std::abs(Quaternion::Dot(rider->transform()->rotation(), Quaternion::Euler(0, 60, 0))), 0.9999f);
}

} // namespace

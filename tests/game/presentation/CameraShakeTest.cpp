// Camera shake and roll on a manual clock: the rig noise's gain at sample times through the
// delay and the fade, the transform shake's bounds and its replacement, the strength by the
// local ape's distance, presets played after their delay, and the dutch roll's clamp, way
// round and facing.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraNoise.h"
#include "engine/render/rig/RigTypes.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/core/MissionInterfaces.h"
#include "game/presentation/CameraDutch.h"
#include "game/presentation/CameraShake.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vector3;

namespace {

// Frames of an eighth of a second add up exactly.
constexpr float kFrame = 0.125f;

// A crew member that answers each query with a fixed value and ignores each command, so a test can
// register a local ape without a real player.
class LocalApe : public engine::Behaviour, public Orvane::Core::IMissionCrewMember {
    ENGINE_COMPONENT(LocalApe)
public:
    bool IsDowned() const override { return false; }
    bool CanHaveTask(const BaseTaskSO*) const override { return true; }
    void TakeoffEnd() override {}
    void NotifyTaskWithCooldownGroup(TaskCooldownGroup) override {}
    void PrepareForLaunch() override {}
    void TakeoffStart() override {}
    void SetCameraLookRotation(engine::Vector2) override {}
    void SetCameraBasedCullingEnabled(bool) override {}
    void DownIfNotSeated() override {}
    void WarpTo(engine::Vector3) override {}
    void WarpToSummaryScreen(engine::Vector3, engine::Quaternion, bool, std::int32_t, float, float) override {}
    void SetPlayerInputEnabled(bool) override {}
    void StartSummary() override {}
    bool DisableCameraEffects() override { return false; }
};

// Shares the camera setup between the shake and roll tests. The render and rig types are
// registered in the constructor, before a test body adds any component of those types.
class CameraShakeTest : public testkit::WorldFixture {
protected:
    CameraShakeTest() {
        engine::render::RegisterRenderTypes();
        engine::render::RegisterRigTypes();
    }
    // The main camera with its shake controller; with a rig, a live virtual camera with noise.
    Orvane::Presentation::CameraShakeEffectController* MainCamera(bool rig) {
        auto* go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        // A rest position away from the origin lets a test tell a camera put back at rest from one
        // reset to zero.
        go->transform()->SetLocalPosition({1, 2, 3});
        go->AddComponent<engine::render::Camera>();
        if (rig) {
            go->AddComponent<engine::render::CameraBrain>();
            auto* cam = engine::GameObject::Create("PlayerCamera");
            cam->AddComponent<engine::render::VirtualCamera>();
            noise = cam->AddComponent<engine::render::CameraNoise>();
            // The gain is zero before the controller starts, which is the value the rig test
            // expects again once a shake is over.
            noise->amplitudeGain = 0;
        }
        auto* shake = go->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
        profile = engine::Asset::CreateInstance<engine::render::NoiseProfile>();
        // Profile and base frequency have to be set before the frame below, because the controller
        // starts in it and a rig without a profile fails there.
        shake->noiseProfile = profile;
        shake->baseFrequencyGain = 0.75f;
        Frame(kFrame); // start, and the brain picks its live camera
        return shake;
    }
    // Stays null unless MainCamera was called with a rig.
    engine::render::CameraNoise* noise = nullptr;
    engine::render::NoiseProfile* profile = nullptr;
};

TEST_F(CameraShakeTest, RigNoiseWaitsForTheDelayThenFadesFromFullStrengthAndIsRestored) {
    Orvane::Presentation::CameraShakeEffectController* shake = MainCamera(true);
    ASSERT_TRUE(shake->UsesRig());
    shake->StartShake(1.0f, 2.0f, 0.5f);
    struct Sample {
        int frames; // after the start
        float gain;
        bool profileSet;
    };
    // The gain is 2 x (1 - time since the delay), over one second. At 6 frames, 0.75 s have
    // passed, 0.25 s of them after the delay, which gives 1.5; at 11 frames it is 2 x (1 - 0.875)
    // = 0.25. At 12 frames the shake is over and the profile is gone.
    const Sample samples[] = {{0, 0, false},    {3, 0, false},     {4, 2.0f, true}, {6, 1.5f, true},
                              {8, 1.0f, true},  {11, 0.25f, true}, {12, 0, false},  {16, 0, false}};
    int done = 0;
    for (const Sample& s : samples) {
        // The frame count carries over from sample to sample, so the rows have to be in ascending
        // order.
        for (; done < s.frames; ++done) Frame(kFrame);
        float elapsed = s.frames * kFrame;
        EXPECT_FLOAT_EQ(noise->amplitudeGain, s.gain) << elapsed << " s";
        EXPECT_EQ(noise->noiseProfile.Get() == profile, s.profileSet) << elapsed << " s";
        if (s.profileSet) {
            EXPECT_FLOAT_EQ(noise->frequencyGain, 0.75f) << elapsed << " s";
        }
        // The delay counts as shaking, so this is true from the call on, while the gain is still
        // zero.
        EXPECT_EQ(shake->IsShaking(), elapsed < 1.5f) << elapsed << " s";
    }
    EXPECT_FLOAT_EQ(noise->frequencyGain, 0) << "restored";

    // A live rumble sets the gains without a shake; a timed shake overrides it.
    shake->SetLiveShakeIntensity(0.5f);
    // The gain is expected straight after the call, with no frame in between.
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 0.5f);
    EXPECT_FALSE(shake->IsShaking());
}

TEST_F(CameraShakeTest, TheTransformShakeStaysWithinItsFadingBoundsAndAnotherShakeReplacesIt) {
    Orvane::Presentation::CameraShakeEffectController* shake = MainCamera(false);
    ASSERT_FALSE(shake->UsesRig());
    const Vector3 rest{1, 2, 3};
    EXPECT_EQ(shake->OriginalPosition(), rest);
    shake->StartShake(1.0f, 2.0f, 0.5f);
    bool moved = false;
    // Twelve frames make 1.5 s: the half second of delay, the one second of shake, and the frame
    // that ends it.
    for (int f = 1; f <= 12; ++f) {
        Frame(kFrame);
        float elapsed = f * kFrame;
        Vector3 offset = shake->transform()->localPosition() - rest;
        if (elapsed < 0.5f) {
            EXPECT_EQ(offset, Vector3::zero) << elapsed << " s: still in the delay";
            continue;
        }
        if (elapsed >= 1.5f) {
            EXPECT_EQ(offset, Vector3::zero) << "back at rest";
            EXPECT_FALSE(shake->IsShaking());
            continue;
        }
        // The intensity enters twice: intensity x (intensity x fade).
        float bound = 2.0f * 2.0f * (1.0f - (elapsed - 0.5f));
        // At 1 s the fade is at one half, so the bound is 4 x 0.5 = 2. The small slack covers the
        // rounding from adding the offset to the rest position and subtracting it again.
        EXPECT_LE(std::abs(offset.x), bound + 1e-5f) << elapsed << " s";
        EXPECT_LE(std::abs(offset.y), bound + 1e-5f) << elapsed << " s";
        EXPECT_EQ(offset.z, 0) << elapsed << " s";
        // A camera that never moved would meet every bound, so at least one frame has to show an
        // offset.
        moved = moved || offset != Vector3::zero;
    }
    EXPECT_TRUE(moved);

    shake->StartShake(10.0f, 1.0f, 0);
    Frame(kFrame);
    EXPECT_TRUE(shake->IsShaking());
    shake->StartShake(0.25f, 1.0f, 0); // cuts the long one
    // Three frames are 0.375 s, past the short shake's 0.25 s but far from the 10 s of the first,
    // so a long shake still running would show here.
    Frames(3, kFrame);
    EXPECT_FALSE(shake->IsShaking()) << "the short shake ended, and the long one was stopped";
    // The second shake began while the first could hold the camera off its place, so this also
    // shows that the displaced position was not taken as the new rest.
    EXPECT_EQ(shake->transform()->localPosition(), rest);
}

TEST_F(CameraShakeTest, AShakeAtAPointWeakensWithTheLocalApesDistance) {
    struct Case {
        const char* what;
        bool ape;
        Vector3 location;
        float impactDistance;
        bool global;
        float expected;
    };
    // The strength falls in a straight line: 1.5 away with an impact distance of 3 leaves 2 x (1 -
    // 0.5) = 1. At 7 the same line would give a negative strength, and zero is expected instead.
    // An impact distance of zero gives no shake even right at the ape.
    const Case cases[] = {
        {"global: full strength anywhere", false, {0, 0, 50}, 3, true, 2.0f},
        {"at the ape", true, {0, 0, 0}, 3, false, 2.0f},
        {"half way", true, {0, 0, 1.5f}, 3, false, 1.0f},
        {"at the impact distance", true, {0, 0, 3}, 3, false, 0.0f},
        {"beyond it", true, {0, 7, 0}, 3, false, 0.0f},
        {"no local ape", false, {0, 0, 0}, 3, false, 0.0f},
        {"no impact distance", true, {0, 0, 0}, 0, false, 0.0f},
    };
    // The ape is left at the origin, so the length of a case's location is its distance.
    auto* ape = engine::GameObject::Create("Ape")->AddComponent<LocalApe>();
    for (const Case& c : cases) {
        Orvane::Core::IMissionCrewMember::SetLocal(c.ape ? ape : nullptr);
        EXPECT_FLOAT_EQ(Orvane::Presentation::CameraShakeEffectController::IntensityAt(2.0f, c.location, c.impactDistance, c.global), c.expected)
            << c.what;
    }
    // The local member is static and would otherwise still point at this test's ape after the test
    // has ended.
    Orvane::Core::IMissionCrewMember::SetLocal(nullptr);
}

TEST_F(CameraShakeTest, APresetWithAnImpactDelayShakesAfterItInGameTime) {
    Orvane::Presentation::CameraShakeEffectController* shake = MainCamera(false);
    auto* config = engine::Asset::CreateInstance<Orvane::Presentation::CameraShakeFxConfig>();
    // Global makes the strength independent of a local ape, as none is registered here.
    config->Global = true;
    config->ImpactDelay = 1.0f;
    config->ShakeTime = 0.5f;
    auto* event = engine::GameObject::Create("Pulse")->AddComponent<Orvane::Presentation::CameraShakeFxEvent>();
    event->DoShake(config);
    Frames(7, kFrame);
    EXPECT_FALSE(shake->IsShaking()) << "0.875 s";
    // Nine frames in all are 1.125 s: past the delay of 1 s and still within the 0.5 s of shaking
    // that follows it.
    Frames(2, kFrame);
    EXPECT_TRUE(shake->IsShaking()) << "after 1 s";
    event->DoShake(nullptr); // nothing
}

TEST_F(CameraShakeTest, ARigWithoutNoiseProfileFailsAtStart) {
    auto* go = engine::GameObject::Create("Main Camera");
    go->AddComponent<engine::render::Camera>();
    // The brain is what makes this a rig, and the profile is deliberately left unset. The failure
    // at start reaches the test as a logged exception, so the log is searched for it.
    go->AddComponent<engine::render::CameraBrain>();
    go->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
    Frame(kFrame);
    bool logged = false;
    for (const auto& m : log.Messages(engine::LogType::Exception)) logged = logged || m.find("noise profile is not assigned") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Derives from the shake fixture for its type registration. The controller is made on request,
// because one test first needs a scene without any.
class DutchTest : public CameraShakeTest {
protected:
    Orvane::Presentation::CameraDutchEffectController* Controller() {
        auto* go = engine::GameObject::Create("PlayerCamera");
        go->AddComponent<engine::render::VirtualCamera>();
        auto* c = go->AddComponent<Orvane::Presentation::CameraDutchEffectController>();
        // With frames of 0.125 s, a speed of 2 covers a quarter of the remaining angle in each
        // frame.
        c->transitionSpeed = 2;
        return c;
    }
};

TEST_F(DutchTest, TriggersClampTheirAngleAndTheLastAppliedWins) {
    // This trigger acts before a controller exists: it has to warn with its object's name and not
    // count the angle as applied.
    auto* lonely = engine::GameObject::Create("Trigger")->AddComponent<Orvane::Presentation::DutchAngleTrigger>();
    lonely->SetAndApplyDutchAngle(10);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "CameraDutchEffectController not found! Cannot apply dutch angle from Trigger"));
    EXPECT_FALSE(lonely->HasAppliedAngle());

    Orvane::Presentation::CameraDutchEffectController* controller = Controller();
    auto* trigger = engine::GameObject::Create("Countdown")->AddComponent<Orvane::Presentation::DutchAngleTrigger>();
    struct Case {
        float asked, applied;
    };
    // Angles are held to 45 degrees either way, so 60 becomes 45 and -90 becomes -45, while 20
    // passes unchanged. Each call replaces the target of the one before.
    for (const Case& c : {Case{60, 45}, Case{-90, -45}, Case{20, 20}}) {
        trigger->SetAndApplyDutchAngle(c.asked);
        EXPECT_FLOAT_EQ(controller->TargetDutchAngle(), c.applied) << c.asked;
    }
    trigger->TriggerClearDutchAngle();
    EXPECT_FLOAT_EQ(controller->TargetDutchAngle(), 0);
    EXPECT_FALSE(trigger->HasAppliedAngle());
}

TEST_F(DutchTest, TheRollTakesTheShortWayRoundAndShowsByTheCamerasFacing) {
    Orvane::Presentation::CameraDutchEffectController* controller = Controller();
    // Set directly on the controller, the angle is not held to 45 degrees; that limit applies to
    // angles asked for through a trigger.
    controller->SetDutchAngle(170);
    // Each frame leaves three quarters of the gap, so after 40 frames about 0.002 of the 170
    // degrees remain, within the tolerance.
    Frames(40, kFrame);
    EXPECT_NEAR(controller->CurrentDutchAngle(), 170, 0.01f);
    EXPECT_NEAR(controller->transform()->localEulerAngles().z, 170, 0.05f) << "facing +Z the roll shows fully";
    controller->SetDutchAngle(-170);
    Frame(kFrame); // a quarter of the way: 20 degrees through 180
    // From 170 to -170 the short way is 20 degrees up through 180, and a quarter of that gives
    // 175. Plain interpolation would go back 340 degrees and land on 85.
    EXPECT_NEAR(controller->CurrentDutchAngle(), 175, 0.01f);

    struct Case {
        Vector3 forward;
        float roll;
    };
    // For level directions the roll scales with the forward's share along Z: full at +Z, none at
    // +X, reversed at -Z. The diagonal (1, 0, 1) is not of unit length and still gives 30 x cos
    // 45°, about 21.2. Straight down has no level direction to scale by and keeps the full 30.
    for (const Case& c : {Case{{0, 0, 1}, 30}, Case{{1, 0, 0}, 0}, Case{{0, 0, -1}, -30}, Case{{0, -1, 0}, 30},
                          Case{{1, 0, 1}, 30 * std::cos(0.78539816f)}})
        EXPECT_NEAR(Orvane::Presentation::CameraDutchEffectController::RollFor(30, c.forward), c.roll, 1e-4f)
            << c.forward.x << "," << c.forward.y << "," << c.forward.z;
}

} // namespace

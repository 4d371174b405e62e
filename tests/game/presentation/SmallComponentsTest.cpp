// The small motion components and links on a manual clock: the shake's triangle wave, turns,
// hiding after a while, the sparkles' switches and the mesh collider link.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/presentation/PresentationLinks.h"
#include "game/presentation/SmallMotion.h"
#include "game/presentation/SparklesVfxController.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::GameObject;
using engine::Vector3;
using namespace Orvane::Presentation;
using testkit::ExpectNear;

// With u the fraction of the period gone by, the wave is Shake * (4u - 1) in the first half and
// Shake * (3 - 4u) in the second. The whole vector scales together, so axes with opposite signs
// reach their extremes at the same moment.
TEST(ShakeOverTimeWave, ATriangleFromMinusShakeToShakeAndBackEachPeriod) {
    struct Case {
        Vector3 shake;
        float duration, time;
        Vector3 expected;
    };
    // Time wraps by the period: 4.5 in a period of 2 leaves u = 0.25, halfway up, hence zero. At
    // 0.6 of a period of 1 the factor is 3 - 2.4 = 0.6, so {2, 0, -4} gives {1.2, 0, -2.4}.
    const Case cases[] = {
        {{0, 1, 0}, 2, 0.0f, {0, -1, 0}},  {{0, 1, 0}, 2, 0.5f, {0, 0, 0}},    {{0, 1, 0}, 2, 1.0f, {0, 1, 0}},
        {{0, 1, 0}, 2, 1.5f, {0, 0, 0}},   {{0, 1, 0}, 2, 2.0f, {0, -1, 0}},   {{0, 1, 0}, 2, 4.5f, {0, 0, 0}},
        {{2, 0, -4}, 1, 0.25f, {0, 0, 0}}, {{2, 0, -4}, 1, 0.75f, {0, 0, 0}},  {{2, 0, -4}, 1, 0.6f, {1.2f, 0, -2.4f}},
        // No period, no wave: it rests at -Shake rather than dividing by zero.
        {{0, 1, 0}, 0, 0.0f, {0, -1, 0}},  {{0, 1, 0}, 0, 3.0f, {0, -1, 0}},   {{1, 1, 1}, -2, 1.0f, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.duration << " at " << c.time);
        Vector3 at = ShakeOverTime::PositionAt(c.shake, c.duration, c.time);
        // A remainder or division by a zero period would yield NaN, so it is asked for by name and
        // reads differently from a merely wrong position.
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
        ExpectNear(at, c.expected, 1e-5f);
    }
}

class SmallComponents : public testkit::WorldFixture {};

// The three components sit on the rig, but two of them move the lamp through their Transform
// field, while the spinner turns the rig it is attached to. Shaking and turning the same lamp
// shows that one writes only its position and the other only its rotation.
TEST_F(SmallComponents, MotionRunsOnTheFrameClock) {
    auto* parent = GameObject::Create("Rig");
    parent->transform()->SetPosition({10, 0, 0});
    auto* shaken = GameObject::Create("Lamp");
    shaken->transform()->SetParent(parent->transform(), false);
    auto* shake = parent->AddComponent<ShakeOverTime>();
    shake->Transform = shaken->transform();
    shake->Shake = {0, 1, 0};
    shake->Duration = 2;
    auto* spinner = parent->AddComponent<SimpleAnimRotation>();
    auto* turner = parent->AddComponent<RotateOverTime>();
    turner->Transform = shaken->transform();
    turner->Rotation = {0, 0, 30};
    // Steps of 0.125 add up exactly in binary. Four make 0.5 s, a quarter of the 2 s period, where
    // the wave crosses zero; four more reach its peak at 1 s.
    Frames(4, 0.125f);
    EXPECT_FLOAT_EQ(shake->currentTime, 0.5f);
    // Set outright in the parent's space, not added to where it was.
    ExpectNear(shaken->transform()->localPosition(), {0, 0, 0}, 1e-5f);
    Frames(4, 0.125f);
    ExpectNear(shaken->transform()->localPosition(), {0, 1, 0}, 1e-5f);
    // The rig has turned 20 degrees by now, but about y, and the lamp's offset lies along y, so
    // the world position is simply the rig's plus one unit up.
    ExpectNear(shaken->transform()->position(), {10, 1, 0}, 1e-4f);
    // One second at 20 degrees a second about its own y; the lamp turns 30 about its own z.
    EXPECT_NEAR(parent->transform()->localEulerAngles().y, 20.0f, 1e-3f);
    EXPECT_NEAR(shaken->transform()->localEulerAngles().z, 30.0f, 1e-3f);
    spinner->SetEnabled(false);
    // Half a second more would bring the angle to 30 degrees if the disabled spinner still ran.
    Frame(0.5f);
    EXPECT_NEAR(parent->transform()->localEulerAngles().y, 20.0f, 1e-3f);
}

// The hiding happens in a frame, not on enabling: a duration of 0 survives SetActive and goes in
// the first frame. With 0.3 the popup outlives the frames at 0.1 and 0.2 s and goes in the third.
TEST_F(SmallComponents, HideAfterDurationCountsFromEachEnable) {
    struct Case {
        float duration;
        int framesShown; // frames of 0.1 s it stays active
    };
    for (Case c : {Case{0.0f, 0}, Case{0.3f, 2}}) {
        auto* popup = GameObject::Create("Popup");
        auto* hide = popup->AddComponent<HideAfterDuration>();
        hide->Duration = c.duration;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", round " << round);
            // The second round wakes a popup that hid itself. It must last just as many frames
            // again; time kept from the first round would hide it in its first frame.
            popup->SetActive(true);
            for (int f = 0; f < c.framesShown; ++f) {
                Frame(0.1f);
                EXPECT_TRUE(popup->activeSelf()) << "frame " << f;
            }
            Frame(0.1f);
            EXPECT_FALSE(popup->activeSelf());
        }
    }
}

TEST_F(SmallComponents, SparklesStartStopAndTakeAColourRange) {
    auto* go = GameObject::Create("Sparkles", false);
    auto* particles = go->AddComponent<engine::render::ParticleSystem>();
    // Both systems have this switched off before anything becomes active. Otherwise they could
    // already be playing when StopSparkles is tried on an idle system.
    particles->main.playOnAwake = false;
    auto* child = GameObject::Create("Glints", false)->AddComponent<engine::render::ParticleSystem>();
    child->main.playOnAwake = false;
    child->transform()->SetParent(go->transform(), false);
    child->gameObject()->SetActive(true);
    go->SetActive(true);
    auto* sparkles = go->AddComponent<Vellora::ZRT::SparklesVfxController>();
    sparkles->StopSparkles(); // not playing: nothing happens
    EXPECT_FALSE(particles->isPlaying());
    // The link is made only after the first StopSparkles, so that call covers a controller not yet
    // given a system and the next one a system that is idle.
    sparkles->highlightParticles = particles;
    sparkles->StopSparkles();
    EXPECT_FALSE(particles->isPlaying());
    sparkles->StartSparkles();
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    // Half a second of emission puts particles in the air, which the count after the stop relies
    // on.
    Frames(5, 0.1f);
    sparkles->StopSparkles();
    EXPECT_FALSE(particles->isEmitting());
    EXPECT_FALSE(child->isEmitting()) << "children stop too";
    EXPECT_GT(particles->particleCount(), 0) << "what is in the air fades out";
    sparkles->ChangeSparklesColor(engine::Color::red, engine::Color::blue);
    EXPECT_EQ(particles->main.startColor.mode, engine::render::ParticleSystemGradientMode::TwoColors);
    EXPECT_EQ(particles->main.startColor.colorMin, engine::Color::red);
    EXPECT_EQ(particles->main.startColor.colorMax, engine::Color::blue);
    // Without a system every call does nothing.
    auto* bare = GameObject::Create("Bare")->AddComponent<Vellora::ZRT::SparklesVfxController>();
    bare->StartSparkles();
    bare->ChangeSparklesColor(engine::Color::red, engine::Color::blue);
    bare->StopSparkles();
}

// Deck has no collider, so the search has to pass over it to reach Hull. Trim carries a collider
// of its own without a mesh, so the search must not settle for that one either.
TEST_F(SmallComponents, AMeshColliderTakesTheMeshOfTheNearestOneAbove) {
    auto mesh = std::make_shared<const engine::physics::CollisionMesh>(
        std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::vector<int>{0, 1, 2}, "Floor");
    auto* top = GameObject::Create("Hull");
    top->AddComponent<engine::physics::MeshCollider>()->SetSharedMesh(mesh);
    auto* middle = GameObject::Create("Deck");
    middle->transform()->SetParent(top->transform(), false);
    auto* leaf = GameObject::Create("Trim", false);
    leaf->transform()->SetParent(middle->transform(), false);
    auto* own = leaf->AddComponent<engine::physics::MeshCollider>();
    leaf->AddComponent<MeshColliderLinker>()->MeshCollider = own;
    // Trim stays inactive until its linker knows which collider to fill. No frame runs afterwards,
    // so the mesh has to arrive during activation itself.
    leaf->SetActive(true);
    EXPECT_EQ(own->sharedMesh(), mesh);
}

} // namespace

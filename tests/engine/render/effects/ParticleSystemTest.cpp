/*
 * Steps particle systems by frames of known length and compares particle counts, ages and
 * positions with values worked out by hand. Most tests take their systems from one factory with a
 * fixed seed and simple rates, then change the settings they are about. Counts depend on how many
 * frames have run since the start, so the order and number of frame calls in a test are part of
 * its arithmetic. The last test leaves the simulation aside and reads module settings from JSON.
 */
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/effects/ParticleSystem.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace engine;
using namespace engine::render;

constexpr float kFrame = 0.125f;

class ParticleSystemTest : public testkit::WorldFixture {
protected:
    // A system that does not start by itself: 8 per second, lives of 0.95 s, speed 2, no
    // gravity. The tests step 1/8 s frames (exact in binary), so one particle a frame, and
    // each dies at its eighth frame.
    ParticleSystem* Make(const char* name = "Fx", Transform* parent = nullptr) {
        auto* go = GameObject::Create(name);
        go->SetActive(false); // set up before it wakes
        if (parent) go->transform()->SetParent(parent, false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 0.95f;
        ps->main.startSpeed = 2.0f;
        ps->emission.rateOverTime = 8.0f;
        // A fixed seed makes two systems from this factory emit identical particles, which the
        // first test relies on.
        ps->randomSeed = 42;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, RateOverTimeFillsUpToTheSteadyStateAndPositionsFollowTheSeed) {
    auto* a = Make("A");
    auto* b = Make("B");
    a->Play();
    b->Play();
    struct At {
        int frames;
        int count;
    };
    int frames = 0;
    // Frames are totals since Play, so the rows step 1, 4, 3 and 12 more. A particle lives 0.95 /
    // 0.125 = 7.6 frames: the first one, born in frame 1, is gone in frame 9, and from then on one
    // dies for each one born, which keeps the count at 8.
    for (At at : {At{1, 1}, At{5, 5}, At{8, 8}, At{20, 8}}) {
        for (; frames < at.frames; ++frames) Frame(kFrame);
        EXPECT_EQ(a->particleCount(), at.count) << "after " << at.frames << " frames";
    }
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i) {
        // No gravity acts here, so the velocity is constant and the birth place can be found by
        // going back along it for the particle's age.
        const Particle& p = a->particles()[static_cast<size_t>(i)];
        EXPECT_EQ(p.position.x, b->particles()[static_cast<size_t>(i)].position.x) << "same seed, same particles";
        EXPECT_EQ(p.position.z, b->particles()[static_cast<size_t>(i)].position.z);
        // Straight out of the cone at the start speed: the distance covered is speed times age.
        Vector3 origin = p.position - p.velocity * p.age();
        EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-4f);
        EXPECT_LE(std::hypot(origin.x, origin.y), 1.0f + 1e-4f) << "born on the cone's base disc";
        EXPECT_NEAR(origin.z, 0.0f, 1e-4f);
    }

    // Both systems are cleared and started again, so the particles compared are equally old and
    // only the seed differs.
    b->randomSeed = 7;
    b->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    b->Play();
    a->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    a->Play();
    Frame(kFrame);
    EXPECT_NE(a->particles()[0].position.x, b->particles()[0].position.x) << "another seed, other particles";
}

TEST_F(ParticleSystemTest, BurstsFireTheirCyclesAtTheirIntervalsEachLoop) {
    auto* ps = Make();
    ps->emission.rateOverTime = 0.0f;
    ps->main.duration = 1.0f;
    // Longer than the whole test, so no particle dies and the count equals the number emitted so
    // far.
    ps->main.startLifetime = 10.0f;
    ParticleSystemBurst burst;
    burst.time = 0.2f;
    burst.count = 5.0f;
    burst.cycleCount = 3;
    burst.repeatInterval = 0.35f;
    ps->emission.bursts = {burst};
    ps->Play();
    struct At {
        int frames;
        int count;
    };
    // Bursts at 0.2, 0.55 and 0.9 of each 1 s cycle.
    int frames = 0;
    // A burst shows in the frame that steps past its time. Frame 2 ends at 0.25 s, past 0.2; frame
    // 5 at 0.625, past 0.55; frame 8 at 1.0, past 0.9. Frame 10 ends at 1.25, past 1.2, which is
    // the first burst of the second cycle.
    for (At at : {At{1, 0}, At{2, 5}, At{4, 5}, At{5, 10}, At{7, 10}, At{8, 15}, At{9, 15}, At{10, 20}}) {
        for (; frames < at.frames; ++frames) Frame(kFrame);
        EXPECT_EQ(ps->particleCount(), at.count) << "after " << at.frames << " frames";
    }

    // Capped at maxParticles.
    ps->main.maxParticles = 22;
    Frames(10, kFrame);
    EXPECT_EQ(ps->particleCount(), 22);
    // Absurd amounts cost no more than the room left.
    ps->emission.rateOverTime = 1e30f;
    ps->emission.bursts[0].count = std::numeric_limits<float>::quiet_NaN();
    // Emptied first, so the 22 counted below all come from one frame. Neither the huge rate nor
    // the NaN count may reach an integer conversion or a loop without being limited.
    ps->Clear();
    Frame(kFrame);
    EXPECT_EQ(ps->particleCount(), 22);
}

TEST_F(ParticleSystemTest, StopBehavioursAndStopActions) {
    auto* ps = Make();
    int callbacks = 0;
    ps->main.stopAction = ParticleSystemStopAction::Callback;
    ps->OnParticleSystemStopped.Add(engine::Unowned([&] { ++callbacks; }));
    ps->Play();
    Frames(5, kFrame);
    ASSERT_EQ(ps->particleCount(), 5);

    ps->Stop(); // stop emitting: the emitted ones live out their lives
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    // Particles were born in frames 1 to 5 and each dies eight frames later. Frame 9 takes the
    // first and leaves 4; frame 13 takes the last, and only then does the system count as stopped
    // and call back.
    Frames(4, kFrame);
    EXPECT_EQ(ps->particleCount(), 4) << "no new particles, the oldest died";
    EXPECT_EQ(callbacks, 0);
    Frames(4, kFrame);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(callbacks, 1);

    ps->Play();
    Frames(3, kFrame);
    // Clearing leaves nothing to wait for, so the callback comes within the call, without another
    // frame.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(callbacks, 2);
    ps->Stop();
    EXPECT_EQ(callbacks, 2) << "a stopped system does not stop again";

    // A system that does not loop stops by itself once its cycle and its particles are over.
    auto* once = Make("Once");
    once->main.loop = false;
    // Half a second is four frames, hence four particles. The last is born in frame 4 and dies in
    // frame 12, so after 11 frames the object is still active and the twelfth switches it off.
    once->main.duration = 0.5f;
    once->main.stopAction = ParticleSystemStopAction::Disable;
    once->Play();
    Frames(4, kFrame);
    EXPECT_FALSE(once->isEmitting());
    EXPECT_EQ(once->particleCount(), 4);
    Frames(7, kFrame);
    EXPECT_TRUE(once->gameObject()->activeSelf());
    Frame(kFrame);
    EXPECT_FALSE(once->gameObject()->activeSelf()) << "Disable switches the object off";
}

TEST_F(ParticleSystemTest, ChildrenFollowWithChildrenAndPauseSimulateEmit) {
    auto* parent = Make("Parent");
    auto* child = Make("Child", parent->transform());
    // Play and Stop reach child systems unless told otherwise; passing false limits the call to
    // this system alone.
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    Frames(3, kFrame);
    parent->Stop(false);
    EXPECT_TRUE(child->isEmitting()) << "without children only the parent stops";
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // The child was still emitting until this stop, so it shows that stopping with children also
    // clears them.
    EXPECT_FALSE(child->IsAlive(false));
    EXPECT_FALSE(parent->IsAlive(true));

    parent->Play(false);
    EXPECT_FALSE(child->isPlaying());
    Frames(2, kFrame);
    parent->Pause();
    int before = parent->particleCount();
    Frames(3, kFrame);
    EXPECT_EQ(parent->particleCount(), before) << "paused: nothing moves";
    EXPECT_TRUE(parent->isPaused());

    // The restart drops the 2 particles from before: half a second at 8 per second gives 4, not 6.
    // The system was paused and stays so afterwards.
    parent->Simulate(0.5f, false, true, false);
    EXPECT_TRUE(parent->isPaused());
    EXPECT_EQ(parent->particleCount(), 4) << "a fresh half second";
    EXPECT_NEAR(parent->time(), 0.5f, 1e-5f);

    parent->Clear();
    EXPECT_EQ(parent->particleCount(), 0);
    auto* idle = Make("Idle");
    idle->Emit(3);
    EXPECT_EQ(idle->particleCount(), 3) << "emitting by hand needs no playing";
    EXPECT_FALSE(idle->isPlaying());
    // The frame is half a second long but the step is capped at a third, which is the age checked
    // below. The count stays at 3 because a system that is not playing emits nothing by rate.
    Frame(0.5f);
    EXPECT_EQ(idle->particleCount(), 3);
    EXPECT_NEAR(idle->particles()[0].age(), 0.3333333f, 1e-4f) << "they still age (one frame, capped)";
}

TEST_F(ParticleSystemTest, ShapesEmitFromWhereTheySay) {
    struct Case {
        ParticleSystemShapeType shape;
        // Gets the place and the unit direction of a newborn particle, both in the system's own
        // space, and tells whether the shape could have produced them.
        bool (*inside)(Vector3 p, Vector3 dir);
    };
    // The limits follow from the settings in the loop: radius 2 for the round shapes and the edge,
    // and half of the scale (3, 1, 1) for the box. The cone check d.z > 0.8 keeps directions
    // within about 37 degrees of the axis. The small margins are for rounding.
    const Case cases[] = {
        {ParticleSystemShapeType::Sphere, [](Vector3 p, Vector3) { return p.magnitude() <= 2.0f + 1e-4f; }},
        {ParticleSystemShapeType::Hemisphere,
         [](Vector3 p, Vector3 d) { return p.magnitude() <= 2.0f + 1e-4f && p.z >= -1e-5f && d.z >= -1e-5f; }},
        {ParticleSystemShapeType::Cone,
         [](Vector3 p, Vector3 d) { return std::hypot(p.x, p.y) <= 2.0f + 1e-4f && std::abs(p.z) < 1e-5f && d.z > 0.8f; }},
        {ParticleSystemShapeType::Box, [](Vector3 p, Vector3) {
             return std::abs(p.x) <= 1.5f && std::abs(p.y) <= 0.5f && std::abs(p.z) <= 0.5f;
         }},
        {ParticleSystemShapeType::Circle,
         [](Vector3 p, Vector3) { return std::abs(p.z) < 1e-5f && std::hypot(p.x, p.y) <= 2.0f + 1e-4f; }},
        {ParticleSystemShapeType::SingleSidedEdge,
         [](Vector3 p, Vector3 d) { return std::abs(p.x) <= 2.0f && p.y == 0.0f && p.z == 0.0f && d.y == 1.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        auto* ps = Make();
        ps->shape.shapeType = c.shape;
        ps->shape.radius = 2.0f;
        ps->shape.scale = c.shape == ParticleSystemShapeType::Box ? Vector3(3, 1, 1) : Vector3::one;
        // No frame runs before the check, so the particles are still where they were born.
        ps->Emit(50);
        for (auto& p : ps->particles()) EXPECT_TRUE(c.inside(p.position, Vector3::Normalize(p.velocity)));
        Object::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, SimulationSpaceGravityAndOverLifetime) {
    // World space: emitted particles stay put when the system moves; local ones move with it.
    auto* world = Make("World");
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    world->main.startSpeed = 0.0f;
    world->transform()->SetPosition({5, 0, 0});
    auto* local = Make("Local");
    local->main.startSpeed = 0.0f;
    // Without a shape a particle is born exactly at the system's origin, so the places below can
    // be compared without a margin.
    local->shape.enabled = false;
    world->shape.enabled = false;
    local->transform()->SetPosition({5, 0, 0});
    world->Emit(1);
    local->Emit(1);
    world->transform()->SetPosition({9, 0, 0});
    local->transform()->SetPosition({9, 0, 0});
    // World-space particles store world positions and keep the 5 they were born at. Local ones
    // store positions relative to the system, here zero, so the transform has to be applied and
    // gives 9.
    EXPECT_EQ(world->particles()[0].position, Vector3(5, 0, 0));
    EXPECT_EQ(local->transform()->TransformPoint(local->particles()[0].position), Vector3(9, 0, 0));

    // Gravity, stepped: after n steps of dt the fall is g dt^2 n(n+1)/2.
    auto* falling = Make("Fall");
    falling->main.startSpeed = 0.0f;
    falling->main.gravityModifier = 2.0f;
    falling->main.startLifetime = 10.0f;
    falling->main.startSize = MinMaxCurve(1.0f, 3.0f);
    falling->main.startColor = MinMaxGradient(Color::red, Color::blue);
    falling->sizeOverLifetime.enabled = true;
    // Start size times a line falling from 1 to 0 over the life: at age 1 of 10 the factor is 0.9.
    // The colour over lifetime likewise multiplies the start colour, which halves the alpha.
    falling->sizeOverLifetime.size = MinMaxCurve(1.0f, AnimationCurve::Linear(0, 1, 1, 0));
    falling->colorOverLifetime.enabled = true;
    falling->colorOverLifetime.color = MinMaxGradient(Color(1, 1, 1, 0.5f));
    falling->shape.enabled = false;
    falling->Emit(1);
    // Copied, because stepping changes the live particle and the start values are needed for
    // comparison later.
    const Particle born = falling->particles()[0];
    EXPECT_GE(born.startSize, 1.0f);
    EXPECT_LE(born.startSize, 3.0f);
    EXPECT_NEAR(born.startColor.g, 0.0f, 1e-6f) << "between red and blue";
    // A mix of red (1, 0, 0) and blue (0, 0, 1) has parts that add up to 1, wherever between them
    // the random pick falls.
    EXPECT_NEAR(born.startColor.r + born.startColor.b, 1.0f, 1e-5f);
    Frames(10, 0.1f);
    const Particle& p = falling->particles()[0];
    // Ten steps of 0.1 s give n(n+1)/2 = 55, so the fall is 9.81 * 2 * 0.01 * 55 = 10.791. The
    // formula holds because each step updates the velocity before the position.
    EXPECT_NEAR(p.position.y, -9.81f * 2.0f * 0.01f * 55.0f, 1e-3f);
    EXPECT_NEAR(p.size, born.startSize * 0.9f, 1e-4f) << "a tenth of its life gone";
    EXPECT_NEAR(p.color.a, born.startColor.a * 0.5f, 1e-5f);
}

TEST_F(ParticleSystemTest, StartDelayHoldsTheFirstCycleBackAndCopiesReadTheLiveParticles) {
    auto* ps = Make();
    ps->main.startDelay = 0.25f;
    ps->Play();
    // Two frames use up the delay of 0.25 s exactly. The system already counts as emitting, but
    // its clock starts only with the third frame, which also brings the first particle.
    Frames(2, kFrame);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_FLOAT_EQ(ps->time(), 0.0f);
    Frame(kFrame);
    EXPECT_EQ(ps->particleCount(), 1);
    EXPECT_FLOAT_EQ(ps->time(), kFrame);

    std::vector<Particle> buffer(1);
    Frame(kFrame);
    // Two particles are alive after the fourth frame. The result is the number copied, the smaller
    // of the buffer's size and the live count, so it is 1 here and 2 with the larger buffer.
    EXPECT_EQ(ps->GetParticles(buffer), 1) << "as many as the buffer holds";
    EXPECT_EQ(buffer[0].position, ps->particles()[0].position);
    buffer.resize(10);
    EXPECT_EQ(ps->GetParticles(buffer), 2);
}

TEST_F(ParticleSystemTest, RateOverDistanceEmitsAsTheSystemMoves) {
    auto* ps = Make();
    ps->emission.rateOverTime = 0.0f;
    ps->emission.rateOverDistance = 2.0f;
    ps->Play();
    Frame(kFrame); // the first frame only notes where it is
    EXPECT_EQ(ps->particleCount(), 0);
    // 1.5 units at 2 per unit are 3 particles. The next move of 0.25 earns only half a particle,
    // which is carried over, and the 0.25 after that completes it.
    ps->transform()->SetPosition({0, 0, 1.5f});
    Frame(kFrame);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->transform()->SetPosition({0, 0, 1.75f});
    Frame(kFrame);
    EXPECT_EQ(ps->particleCount(), 3) << "half a particle owed";
    ps->transform()->SetPosition({0, 0, 2.0f});
    Frame(kFrame);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleSystemTest, AuthoredModulesTakePlainValuesAndReportBadOnesWithTheirPlace) {
    auto* ps = Make();
    // The JSON comes from strings in the test; this path only serves as the label in front of the
    // error messages checked below.
    ReadContext ctx("effects/Fx.prefab.json");
    // Three ways of writing a value: a bare number becomes a constant curve, an array of four a
    // plain colour, and an object names its mode and its fields.
    auto good = nlohmann::json::parse(R"({"main": {"startSpeed": 3, "startColor": [1, 0, 0, 1],
        "startSize": {"mode": "TwoConstants", "constantMin": 1, "constantMax": 2}},
        "emission": {"bursts": [{"time": 0.5, "count": 4}]}})");
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*ps), good, ctx));
    EXPECT_EQ(ps->main.startSpeed.mode, ParticleSystemCurveMode::Constant);
    EXPECT_FLOAT_EQ(ps->main.startSpeed.constant, 3.0f);
    EXPECT_EQ(ps->main.startColor.color, Color::red);
    EXPECT_FLOAT_EQ(ps->main.startSize.constantMax, 2.0f);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_FLOAT_EQ(ps->emission.bursts[0].count.constant, 4.0f);

    // Two bad fields at once: both must be reported, so reading has to go on after the first
    // failure.
    auto bad = nlohmann::json::parse(R"({"main": {"startSpeed": "fast", "startColor": true}})");
    EXPECT_FALSE(FieldsFromJson(ReflectedOf(*ps), bad, ctx));
    auto errors = log.Messages(LogType::Error);
    auto logged = [&](const std::string& text) {
        for (auto& m : errors)
            if (m.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("effects/Fx.prefab.json: main.startSpeed: expected a number or"));
    EXPECT_TRUE(logged("effects/Fx.prefab.json: main.startColor: expected a colour or"));
    EXPECT_FLOAT_EQ(ps->main.startSpeed.constant, 3.0f) << "a bad value keeps what was there";
}

} // namespace

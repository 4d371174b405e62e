// Arcs to the ground, bolts to named targets and debris thrown from a centre: the curves'
// maths as tables, and the effect objects on a manual clock.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/presentation/ElectricArc.h"
#include "game/presentation/ElectricV1.h"
#include "game/presentation/FlyByForce.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using engine::GameObject;
using testkit::ExpectNear;
using engine::Vector3;
using Orvane::Presentation::ElectricArc;
using Orvane::Presentation::ElectricV1;
using Orvane::Presentation::FlyByForceController;
using Orvane::Presentation::FlyByForceReceiver;

// The component that strikes and the arcs it strikes share one class, so a search by type finds
// both. The isArcInstance flag drops the striking component and keeps its arcs, and with no arc
// alive the result is empty.
template <class T>
std::vector<T*> ArcInstancesOf() {
    std::vector<T*> out;
    for (T* c : engine::FindObjectsOfType<T>())
        if (c->isArcInstance) out.push_back(c);
    return out;
}

TEST(ElectricArcMaths, EndsStayPutAndTheMiddleSwingsAcrossTheLine) {
    // The line runs 2 along x and 2 down, so its horizontal perpendicular lies along z. The next
    // two checks take the cases with no horizontal part, where the zero vector is expected instead
    // of a division by a zero length.
    const Vector3 s(0, 2, 0), e(2, 0, 0);
    // Horizontal and across the line from s to e; none for a vertical or a point-like line.
    ExpectNear(ElectricArc::ArcPerpendicular(s, e), Vector3(0, 0, 1));
    ExpectNear(ElectricArc::ArcPerpendicular({1, 5, 1}, {1, 0, 1}), Vector3::zero);
    ExpectNear(ElectricArc::ArcPerpendicular({1, 5, 1}, {1, 5, 1}), Vector3::zero);

    const Vector3 p(0, 0, 1);
    struct Case {
        int i, n;
        float noise, time;
        Vector3 expected;
    };
    // Point 2 of 5 lies at 2 / 4 = 0.5 of the line and the time is 0.25, so the phase is 10 + 10 =
    // 20 radians. Its sine is about 0.913, which makes the swing about 0.456. The middle then sits
    // about 0.228 off the line with no noise, and about 0.728 off it with a noise of 1.
    const float swing = 0.5f * std::sin(20.0f * 0.5f + 40.0f * 0.25f);
    const Case cases[] = {
        {0, 5, 1.0f, 0.25f, s},                                          // the start, whatever the noise
        {4, 5, -1.0f, 0.25f, e},                                         // the end too
        {2, 5, 0.0f, 0.25f, Vector3(1, 1, 0) + p * (swing * 0.5f)},      // the middle: the wave alone
        {2, 5, 1.0f, 0.25f, Vector3(1, 1, 0) + p * ((1 + swing) * 0.5f)}, // plus the noise
        {1, 2, 1.0f, 0.0f, e},                                           // two points: a straight line
    };
    // The trace puts the point's index and count into any failure, as the rows share a single
    // check.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.i << " of " << c.n);
        ExpectNear(ElectricArc::ArcPoint(s, e, p, c.i, c.n, c.noise, c.time, 0.5f), c.expected, 1e-5f);
    }
}

TEST(ElectricArcMaths, BoltsAreQuadraticCurvesOfAtLeastThreePoints) {
    // Pairs of the resolution asked for and the one used. Anything under 3, negative numbers
    // included, is raised to 3, because two points could only draw a straight line; 3 and 12 pass
    // unchanged.
    const std::pair<int, int> resolutions[] = {{-1, 3}, {0, 3}, {2, 3}, {3, 3}, {12, 12}};
    for (auto [asked, got] : resolutions) EXPECT_EQ(ElectricV1::BoltResolution(asked), got) << asked;
    const Vector3 a(0, 1, 0), b(4, 1, 2);
    // The index runs from 0 to one less than the count, so index 4 of 5 is the far end. In the
    // middle check the ends average to (2, 1, 1), the control point is 2 higher at (2, 3, 1), and
    // the curve passes half-way up to it.
    ExpectNear(ElectricV1::BoltPoint(a, b, 2.0f, 0, 5), a);
    ExpectNear(ElectricV1::BoltPoint(a, b, 2.0f, 4, 5), b);
    // Half-way a quadratic curve is half-way to its control point: the midpoint raised by half the height.
    ExpectNear(ElectricV1::BoltPoint(a, b, 2.0f, 2, 5), Vector3(2, 2, 1), 1e-5f);
}

TEST(ElectricArcMaths, DebrisFliesAwayFromTheCentreBentByATenthOfItsNoise) {
    struct Case {
        Vector3 centre, position, noise, expected;
    };
    // The offset from the centre is cut to unit length before a tenth of the noise is added, so
    // distance does not weaken the bend: the third row expects (1, 0.1, 0) normalized although the
    // piece is 2 away. In the fourth row 0.05 of noise still gives a full unit vector, and the
    // last row must give zero, not a division by zero.
    const Case cases[] = {
        {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {{1, 1, 1}, {1, 1, -4}, {0, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, Vector3(1, 0.1f, 0).normalized()},
        // On the centre only the noise is left.
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(FlyByForceReceiver::ThrowDirection(c.centre, c.position, c.noise), c.expected, 1e-5f);
}

class ElectricArcs : public testkit::WorldFixture {
protected:
    // The ground box is 1 thick and centred at -0.5, which puts its top at y = 0, the height the
    // strike tests expect. The arc's object hangs under the conduit with no offset of its own, so
    // strikes start at (1, 3, 1) and follow the conduit when it moves or is destroyed.
    ElectricArcs() {
        auto* ground = GameObject::Create("Ground")->AddComponent<engine::physics::BoxCollider>();
        ground->SetSize({40, 1, 40});
        ground->transform()->SetPosition({0, -0.5f, 0});
        conduit = GameObject::Create("Conduit");
        conduit->transform()->SetPosition({1, 3, 1});
        auto* child = GameObject::Create("Sparks");
        child->transform()->SetParent(conduit->transform(), false);
        source = child->AddComponent<engine::render::LineRenderer>();
        source->SetSharedMaterial(std::make_shared<engine::render::Material>("Unlit/Color"));
        source->widthMultiplier = 0.05f;
        arc = child->AddComponent<ElectricArc>();
        Frame();
    }
    GameObject* conduit = nullptr;
    engine::render::LineRenderer* source = nullptr;
    ElectricArc* arc = nullptr;
};

TEST_F(ElectricArcs, AStrikeRunsFromItsOriginToTheGroundUntilItsLifetimeEnds) {
    // The strike is looked up with no frame in between, so TriggerOnce has to create it before it
    // returns.
    arc->TriggerOnce();
    auto strikes = ArcInstancesOf<ElectricArc>();
    ASSERT_EQ(strikes.size(), 1u);
    ElectricArc* strike = strikes[0];
    EXPECT_EQ(strike->gameObject()->name(), "ArcInstance");
    EXPECT_GE(strike->arcPoints, 3);
    EXPECT_LE(strike->arcPoints, 10);
    // On the ground, within the radius around the origin.
    EXPECT_NEAR(strike->endPoint.y, 0.0f, 1e-4f);
    // The distance is taken in the ground plane from the conduit's x and z, both 1. The end point
    // is picked within a radius of 2, so the test can check only the bound and not an exact place.
    EXPECT_LE(std::hypot(strike->endPoint.x - 1, strike->endPoint.z - 1), 2.0f + 1e-4f);
    auto* line = strike->GetComponent<engine::render::LineRenderer>();
    ASSERT_NE(line, nullptr);
    // A strike shares the source's material object itself; bolts, tested further down, must hold a
    // copy.
    EXPECT_EQ(line->sharedMaterial(), source->sharedMaterial());
    EXPECT_FLOAT_EQ(line->widthMultiplier, 0.05f);
    EXPECT_EQ(line->startColor(), line->endColor());
    EXPECT_FLOAT_EQ(line->startColor().a, 1.0f);

    // The line's points are read only after a frame has passed. Their count must equal arcPoints,
    // with the origin first and the ground point last.
    Frame(0.05f);
    ASSERT_EQ(line->positionCount(), strike->arcPoints);
    ExpectNear(line->GetPosition(0), conduit->transform()->position());
    ExpectNear(line->GetPosition(strike->arcPoints - 1), strike->endPoint);
    // The start follows its origin.
    conduit->transform()->SetPosition({1, 4, 1});
    Frame(0.05f);
    ExpectNear(line->GetPosition(0), {1, 4, 1});
    // The strike is gone after this frame, so the raw pointers to it and its line must not be used
    // from here on.
    Frame(0.05f); // 0.15 s
    EXPECT_TRUE(ArcInstancesOf<ElectricArc>().empty());
}

TEST_F(ElectricArcs, NothingStrikesWithoutGroundOrEnoughPointsAndAStrikeDiesWithItsOrigin) {
    struct Case {
        const char* what;
        int minPoints, maxPoints;
        float rayDistance;
    };
    // The origin is 3 above the ground, so a ray of 2.5 stops at y = 0.5 and hits nothing. Setting
    // both limits to 1 leaves the random point count no other choice than 1.
    const Case cases[] = {{"one point", 1, 1, 10}, {"ground out of reach", 3, 10, 2.5f}};
    for (const Case& c : cases) {
        arc->minArcPoints = c.minPoints, arc->maxArcPoints = c.maxPoints, arc->rayDistance = c.rayDistance;
        arc->TriggerOnce();
        EXPECT_TRUE(ArcInstancesOf<ElectricArc>().empty()) << c.what;
    }
    // The rows changed the shared arc, so workable values go back in before the strike that must
    // succeed.
    arc->minArcPoints = 3, arc->maxArcPoints = 10, arc->rayDistance = 10;
    arc->TriggerOnce();
    ASSERT_EQ(ArcInstancesOf<ElectricArc>().size(), 1u);
    engine::Object::Destroy(conduit);
    Frame(0.01f); // the origin goes at this frame's end
    // The strike can notice the loss only once the origin is really gone, hence the second frame.
    // The two frames add up to 0.02 s, well inside the strike's lifetime, so its end here comes
    // from the lost origin and not from its age.
    Frame(0.01f);
    EXPECT_TRUE(ArcInstancesOf<ElectricArc>().empty());
}

class ElectricBolts : public testkit::WorldFixture {
protected:
    // The emitter is created inactive, so everything below is set before its first enable, which
    // is what starts the zapping. Of the five objects placed, two qualify: the one at distance 10
    // and the one at 3. The others fail by distance, by name or by being inactive.
    ElectricBolts() {
        emitterObject = GameObject::Create("Emitter", false);
        emitterObject->transform()->SetPosition({0, 1, 0});
        source = emitterObject->AddComponent<engine::render::LineRenderer>();
        source->SetSharedMaterial(std::make_shared<engine::render::Material>("Unlit/Color"));
        source->numCornerVertices = 2;
        emitter = emitterObject->AddComponent<ElectricV1>();
        emitter->electricTargetPrefab = Target("ArcTarget", {0, 1, 10}); // at exactly the radius
        Target("ArcTarget (1)", {3, 1, 0});
        Target("ArcTarget (2)", {0, 1, -10.01f}); // just outside
        Target("Other", {1, 1, 0});
        Target("ArcTarget (3)", {0, 1, 2})->SetActive(false);
        // A resolution of 2 is below the minimum, so the bolts in these tests must come out with
        // three points.
        emitter->curveResolution = 2;
        emitter->spawnInterval = 3 * kStep;
        emitter->effectDuration = 1.0f;
    }
    GameObject* Target(const char* name, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go;
    }
    // `frames` frames, counting the waves and checking each zaps the two targets in range.
    int Waves(int frames) {
        // New bolts are told apart by instance id: one above the highest id of earlier frames has
        // not been counted yet. Bolts last 0.1 s and a step is 0.0625 s, so looking after each
        // step misses none, while the id keeps one that lives into the next step from counting
        // twice.
        int waves = 0;
        for (int f = 0; f < frames; ++f) {
            int before = spawned;
            Frame(kStep);
            for (ElectricV1* bolt : ArcInstancesOf<ElectricV1>())
                if (bolt->GetInstanceID() > newest) ++spawned, newestThisFrame = std::max(newestThisFrame, bolt->GetInstanceID());
            // The highest id moves up only after the whole frame is searched. Raised inside the
            // loop, it would hide the second bolt of a wave whenever the one with the higher id
            // was found first.
            newest = std::max(newest, newestThisFrame);
            if (spawned != before) {
                ++waves;
                EXPECT_EQ(spawned - before, 2) << "a wave zaps the two targets in range";
            }
        }
        return waves;
    }
    // Binary fractions, so the timers add up exactly: a wave every third frame.
    static constexpr float kStep = 0.0625f;
    GameObject* emitterObject = nullptr;
    engine::render::LineRenderer* source = nullptr;
    ElectricV1* emitter = nullptr;
    // These carry over from one call of Waves to the next, so a later call does not count old
    // bolts again.
    int spawned = 0;
    int newest = 0, newestThisFrame = 0;
};

TEST_F(ElectricBolts, AnEnableZapsTheTargetsInRangeWaveByWaveForItsDuration) {
    // Enabling alone does not start the zapping; isZapping turns true in the following frame. The
    // 18 steps counted after that cover 1.125 s, enough to pass the 1 s duration, which has room
    // for five intervals of 0.1875 s.
    emitterObject->SetActive(true);
    EXPECT_FALSE(emitter->isZapping);
    Frame(kStep);
    EXPECT_TRUE(emitter->isZapping) << "a frame after the enable";
    // 1 s of waves every 0.1875 s, counted from the frame after the enable.
    EXPECT_EQ(Waves(18), 5);
    EXPECT_FALSE(emitter->isZapping);

    emitterObject->SetActive(false);
    Frame(kStep);
    EXPECT_TRUE(ArcInstancesOf<ElectricV1>().empty()) << "bolts last 0.1 s";
    emitterObject->SetActive(true);
    Frame(kStep);
    EXPECT_EQ(Waves(3), 1) << "enabled again it zaps again";

    // Each bolt: three points at least, ending on its target, with the emitter's look.
    std::vector<ElectricV1*> bolts = ArcInstancesOf<ElectricV1>();
    ASSERT_FALSE(bolts.empty());
    auto* line = bolts[0]->GetComponent<engine::render::LineRenderer>();
    // This short frame lets the bolt fill its line and still leaves it alive, as a full step or
    // two could use up its 0.1 s.
    Frame(0.01f);
    ASSERT_EQ(line->positionCount(), 3);
    // The start may lie up to 0.5 from the emitter, while the end has to meet the target. Either
    // target is accepted, since the order of the search result is not fixed.
    ExpectNear(line->GetPosition(0), Vector3(0, 1, 0), 0.5f + 1e-4f);
    const Vector3 end = bolts[0]->endPoint;
    EXPECT_TRUE(end == Vector3(0, 1, 10) || end == Vector3(3, 1, 0));
    ExpectNear(line->GetPosition(2), end);
    EXPECT_NE(line->sharedMaterial(), source->sharedMaterial()) << "a copy of its own";
    EXPECT_EQ(line->sharedMaterial()->shader(), "Unlit/Color");
    EXPECT_EQ(line->numCornerVertices, 2);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 0.3f);
    EXPECT_GE(bolts[0]->arcHeight, 1.0f);
    EXPECT_LE(bolts[0]->arcHeight, 3.0f);
}

TEST_F(ElectricBolts, AnEmitterWithoutAMaterialWarnsAndStillZaps) {
    source->SetSharedMaterial(nullptr);
    emitterObject->SetActive(true);
    // The number of steps matters: a bolt lives less than two steps, so the last check has to fall
    // close behind a wave.
    Frames(5, kStep);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "LineRenderer or source material missing. Arc may appear pink."));
    EXPECT_FALSE(ArcInstancesOf<ElectricV1>().empty());
}

class FlyByDebris : public testkit::WorldFixture {
protected:
    // The root stays inactive while the pieces are built, and each is put under it before its
    // components are added, so no throw happens until a test enables the root. Equal force limits
    // take the chance out of the impulse, and without gravity the speed stays what the throw made
    // it.
    FlyByDebris() {
        root = GameObject::Create("Debris", false);
        auto* centre = GameObject::Create("Blast");
        controller = root->AddComponent<FlyByForceController>();
        controller->explosionCenter = centre->transform();
        controller->minForce = controller->maxForce = 4.0f;
        for (Vector3 at : {Vector3(2, 0, 0), Vector3(0, 0, -3)}) {
            auto* piece = GameObject::Create("Piece");
            piece->transform()->SetParent(root->transform(), false);
            piece->transform()->SetPosition(at);
            piece->AddComponent<engine::physics::BoxCollider>();
            auto* body = piece->AddComponent<engine::physics::Rigidbody>();
            body->SetUseGravity(false);
            body->SetMass(2.0f);
            piece->AddComponent<FlyByForceReceiver>();
            pieces.push_back(body);
        }
    }
    GameObject* root = nullptr;
    FlyByForceController* controller = nullptr;
    std::vector<engine::physics::Rigidbody*> pieces;
};

TEST_F(FlyByDebris, EachEnableThrowsThePiecesOnceAwayFromTheCentre) {
    root->SetActive(true);
    Frame();
    // Impulse 4 on mass 2: 2 m/s, away from the centre give or take a tenth.
    const Vector3 away[] = {{1, 0, 0}, {0, 0, -1}};
    // The pieces were stored in the order they were placed, so index i matches the direction in
    // the table. A dot product above 0.99 allows a bend of about 8 degrees.
    for (size_t i = 0; i < pieces.size(); ++i) {
        Vector3 v = pieces[i]->velocity();
        EXPECT_NEAR(v.magnitude(), 2.0f, 0.05f);
        EXPECT_GT(Vector3::Dot(v.normalized(), away[i]), 0.99f);
        EXPECT_GT(pieces[i]->angularVelocity().magnitude(), 0.0f);
    }
    EXPECT_TRUE(controller->hasTriggered);
    controller->SetEnabled(true); // already on: no second throw
    Frame();
    // A second impulse in the same direction would have brought the speed to about 4.
    EXPECT_NEAR(pieces[0]->velocity().magnitude(), 2.0f, 0.05f);
    controller->SetEnabled(false);
    EXPECT_FALSE(controller->hasTriggered);
    // Stopping the pieces first makes a speed of 2 prove a new throw; otherwise the second impulse
    // would add to the first. Disabling the controller cleared hasTriggered, which is what allows
    // that throw.
    for (auto* body : pieces) body->SetVelocity(Vector3::zero);
    controller->SetEnabled(true);
    Frame();
    EXPECT_NEAR(pieces[0]->velocity().magnitude(), 2.0f, 0.05f) << "thrown again";
}

} // namespace

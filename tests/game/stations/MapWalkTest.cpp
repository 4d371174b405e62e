// An ape on the shipped map, steered with the stick as a player would: it walks from the
// cockpit through the doorways into every room, and the hull and the bulkheads hold it in.
#include "engine/kcc/CharacterController.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/stations/match/MatchStations.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Vector3;
using ::Player::PlayerController;

// Steers the local ape toward one point after another, as a stick relative to its camera.
struct Walker {
    session_test::Peers& p;
    Vector3 target;
    bool steering = false, interact = false;

    // The sample source captures `this`, so a Walker has to stay at one address while it is
    // installed, and the Peers it refers to must outlive it. The source reads `target`, `steering`
    // and `interact` afresh for each sample, so a test steers just by changing these fields
    // between steps.
    explicit Walker(session_test::Peers& peers) : p(peers) {
        p.In(0, [this] {
            Orvane::Player::PlayerInputBehaviour::SetSampleSource([this](Orvane::Player::PlayerInputBehaviour&) {
                Orvane::Player::PlayerInputBehaviour::Sample s;
                s.interact = interact;
                PlayerController* me = PlayerController::Local();
                if (steering && me) {
                    Vector3 to = target - me->transform()->position();
                    // Height is dropped so that only the distance over the floor counts; the
                    // waypoints are given at height 0 whatever height the ape stands at.
                    to.y = 0;
                    // Right on top of the target there is no useful direction to normalise, so the
                    // stick stays centred within 0.05.
                    if (to.magnitude() > 0.05f) {
                        // The stick is relative to the camera, so the world direction is turned
                        // back by the camera's yaw. At yaw 0 nothing turns: a target 3 units along
                        // +x gives the stick {1, 0}, full to the right.
                        const Vector3 local =
                            engine::Quaternion::Inverse(engine::Quaternion::Euler(0, me->CameraLookRotation.Get().y, 0)) *
                            to.normalized();
                        s.move = {local.x, local.z};
                    }
                }
                return std::optional<Orvane::Player::PlayerInputBehaviour::Sample>(s);
            });
        });
    }
    // Takes the source out again, since its lambda would otherwise point at a destroyed Walker.
    ~Walker() {
        p.In(0, [] { Orvane::Player::PlayerInputBehaviour::SetSampleSource(nullptr); });
    }

    Vector3 Where() {
        return p.In(0, [] { return PlayerController::Local()->transform()->position(); });
    }
    // Steering is switched off before the move; otherwise the stick would pull the ape toward the
    // previous target during the ten frames that follow.
    void PlaceAt(Vector3 at) {
        steering = false;
        p.In(0, [&] { PlayerController::Local()->CharacterMotor->SetPosition(at); });
        p.c.Step(10);
    }
    // Walks to each point in turn; false at the first it does not reach.
    bool WalkThrough(const std::vector<Vector3>& points) {
        for (const Vector3& point : points) {
            target = point;
            steering = true;
            // Arrival means within 0.4 on the floor plane. That is wider than the 0.05 in which
            // the stick goes slack, so the ape is still being pushed when it counts as arrived.
            auto near = [&] {
                Vector3 to = point - Where();
                to.y = 0;
                return to.magnitude() < 0.4f;
            };
            // Each point has its own budget of 900 frames. The assignment both releases the stick
            // and gives the `false` that is returned.
            if (!p.c.StepUntil(near, 900)) return steering = false;
        }
        steering = false;
        return true;
    }
    // Pushes the stick toward `direction` for a while and answers where the ape ended up.
    Vector3 PushToward(Vector3 direction, int frames) {
        // The target lies 100 units off, so the heading barely bends when the ape slides along a
        // wall: 2 units sideways turn it by about one degree.
        target = Where() + direction * 100.0f;
        steering = true;
        p.c.Step(frames);
        steering = false;
        return Where();
    }
};

class MapWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(p.HostAndJoin(1));
        p.OpenAllRooms(0);
        // The helpers dereference the local player without a check, so the fixture waits for it
        // here. A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerController::Local() != nullptr; }); }, 1200));
        p.c.Step(30);
    }
    session_test::Peers p{1};
};

TEST_F(MapWalk, AnApeWalksFromTheCockpitThroughTheDoorwaysIntoEveryRoom) {
    Walker w(p);
    const Vector3 cockpit(0, 0.1f, 0);
    struct Route {
        const char* room;
        std::vector<Vector3> points;
    };
    // The walker goes in straight lines and finds no path, so a route needs a point at each turn.
    // Medical, for instance, goes down x = -3.6 to z = -12.5 before it cuts across to x = -2.5.
    const Route routes[] = {
        {"Engines", {{0, 0, 3.5f}, {0, 0, 5.5f}, {-1.8f, 0, 6}}},
        {"Mechanical", {{-3.6f, 0, 0}, {-6, 0, 0}}},
        {"Cargo", {{3.6f, 0, 0}, {6.2f, 0, 0}}},
        {"Kitchen (through the cargo bay's hatch)", {{3.6f, 0, 0}, {6.2f, 0, 0}, {6.2f, 0, -3.2f}, {9, 0, -3.2f}, {9, 0, -6.5f}}},
        {"Quarters", {{-3.6f, 0, -1.5f}, {-3.6f, 0, -11.5f}, {-6.5f, 0, -11.5f}}},
        {"Medical", {{-3.6f, 0, -1.5f}, {-3.6f, 0, -12.5f}, {-2.5f, 0, -13}, {-2.5f, 0, -15.5f}}},
        {"Botany", {{3.6f, 0, -1.5f}, {3.6f, 0, -12.5f}, {2.5f, 0, -13}, {2.5f, 0, -15.5f}}},
        {"Botany from Medical", {{-3.6f, 0, -1.5f}, {-3.6f, 0, -12.5f}, {-2.5f, 0, -13}, {-2.5f, 0, -15.5f}, {-1.5f, 0, -19}, {1.5f, 0, -19}}},
    };
    for (const Route& r : routes) {
        // Each route starts afresh from the cockpit, so an ape stuck on one does not spoil the
        // next, and the failed expectation below lets the remaining routes run.
        w.PlaceAt(cockpit);
        const bool reached = w.WalkThrough(r.points);
        const Vector3 at = w.Where();
        EXPECT_TRUE(reached) << r.room << ": stuck at " << at.x << ", " << at.z;
    }
}

TEST_F(MapWalk, TheHullAndTheBulkheadsHoldAnApeIn) {
    Walker w(p);
    struct Push {
        const char* wall;
        Vector3 from, direction;
        int axis;       // 0 x, 2 z
        float limit;    // the wall's plane
        bool below;     // the ape stays below the plane (else above it)
    };
    const Push pushes[] = {
        {"fore hull", {1.6f, 0.1f, 9}, {0, 0, 1}, 2, 14, true},
        {"port hull", {-9, 0.1f, 12}, {-1, 0, 0}, 0, -14, false},
        {"starboard hull", {9, 0.1f, -1}, {1, 0, 0}, 0, 14, true},
        {"aft hull", {-3, 0.1f, -16.5f}, {0, 0, -1}, 2, -24, false},
        {"cockpit to mechanical", {-2, 0.1f, 3.5f}, {-1, 0, 0}, 0, -4.5f, false},
        {"engines to cockpit", {2.2f, 0.1f, 6.5f}, {0, 0, -1}, 2, 4.5f, false},
        {"quarters to the medical bay", {-9, 0.1f, -11}, {0, 0, -1}, 2, -14, false},
    };
    for (const Push& push : pushes) {
        w.PlaceAt(push.from);
        const Vector3 at = w.PushToward(push.direction, 300);
        const float v = push.axis == 0 ? at.x : at.z;
        // For the port hull the ape starts at x = -9 and is pushed toward -x; `below` is false, so
        // it must end with x greater than -14.
        EXPECT_TRUE(push.below ? v < push.limit : v > push.limit) << push.wall << ": the ape got out to " << at.x << ", " << at.z;
        // The plane check alone would also pass for an ape that stood still, so it must have
        // covered more than 0.5 along the pushed axis.
        const float moved = push.axis == 0 ? at.x - push.from.x : at.z - push.from.z;
        EXPECT_GT(std::abs(moved), 0.5f) << push.wall << ": the ape did not walk at all";
    }
}

TEST_F(MapWalk, AnApeWalksUpToAReadyChairAndSitsWithTheInteractKey) {
    Walker w(p);
    w.PlaceAt({0, 0.1f, 0});
    ASSERT_TRUE(w.WalkThrough({{1.6f, 0, 1.3f}}));
    auto* chair = p.In(0, [] {
        auto* pregame = engine::FindObjectOfType<Orvane::Mission::PregameStateBehaviour>(true);
        return pregame ? dynamic_cast<Orvane::Interactable::ReadyChair*>(pregame->readyChairs[2].Get()) : nullptr;
    });
    ASSERT_NE(chair, nullptr);
    // The player looks down at the chair with the mouse.
    p.In(0, [] { PlayerController::Local()->SetRenderCameraLookRotation({35, 0}); });
    // The new look direction gets five frames before the key goes down. The rotation holds pitch
    // first and yaw second, so the ape looks 35 degrees down and straight ahead.
    p.c.Step(5);
    // The key stays held in each sample until the chair reports itself in use or 300 frames have
    // passed.
    w.interact = true;
    EXPECT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return chair->IsChairInUse(); }); }, 300))
        << "the chair in front of the ape takes it at the interact key";
    w.interact = false;
}

} // namespace

// The ape's limb IK: which state it is in, where each limb goes and with what weight, and the
// real ape's limbs on a wall on both peers.
#include "game/player/PlayerIKController.h"
#include "tests/game/player/ApeArena.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/game/ReadOnlyConsole.h"
#include "game/utilities/SessionLink.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/rig/BodyIK.h"
#include "engine/render/rig/RigTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using engine::render::BodyIK;
using engine::render::IKEffector;
using Orvane::Player::PlayerIKController;
using ::Player::PlayerController;
using IKState = PlayerIKController::State;
using Grab = PlayerIKController::IKGrabType;

// These indices address the solver's effectors as well as the controller's spacingFromContacts and
// rotationOffsets, so one number selects the same limb in all of them.
constexpr int kLF = PlayerIKController::LeftFoot, kRF = PlayerIKController::RightFoot,
              kLH = PlayerIKController::LeftHand, kRH = PlayerIKController::RightHand;

// The IK with the avatar and the cursor as the test says.
class PlayerIKTestRig : public PlayerIKController {
    ENGINE_COMPONENT(PlayerIKTestRig)
public:
    // What ReadAvatar returns. A test changes it and runs a frame to let the controller see the
    // change, so no real player object is needed here.
    AvatarView view;
    bool hasCamera = true;
    Vector3 cursor, cameraForward{0, 0, 1};
    Vector3 lastPlanePoint;

protected:
    AvatarView ReadAvatar() const override { return view; }
    bool CursorOnCameraFacingPlane(Vector3 pointOnPlane, Vector3& point, Vector3& forward) const override {
        // The override is const but has to record where the controller put the plane; the rig
        // objects themselves are not const, so the cast is legal. The point and the direction are
        // filled in even when hasCamera is false, so a controller that ignored the return value
        // would follow the cursor and fail the "no camera" case.
        const_cast<PlayerIKTestRig*>(this)->lastPlanePoint = pointOnPlane;
        point = cursor;
        forward = cameraForward;
        return hasCamera;
    }
};

// An ape of four two-bone limbs at the origin facing +z: shoulders at (+-0.3, 1.4, 0), arms
// 0.58 long; hips at (+-0.14, 0.8, 0), legs 0.72 long; each middle joint a little forward.
class PlayerIKTest : public testkit::WorldFixture {
protected:
    // The types are registered before any component of theirs is added. The view is then marked
    // valid, without which the controller would leave its state alone, and one frame runs so that
    // a test starts from a settled Idle ape.
    PlayerIKTest() {
        engine::physics::RegisterPhysicsTypes();
        engine::render::RegisterRenderTypes();
        engine::render::RegisterRigTypes();
        auto* ape = GameObject::Create("Ape");
        body = ape->AddComponent<BodyIK>();
        body->leftFoot = Limb(ape, "LeftLeg", {-0.14f, 0.8f, 0}, 0.38f, 0.34f);
        body->rightFoot = Limb(ape, "RightLeg", {0.14f, 0.8f, 0}, 0.38f, 0.34f);
        body->leftHand = Limb(ape, "LeftArm", {-0.3f, 1.4f, 0}, 0.3f, 0.28f);
        body->rightHand = Limb(ape, "RightArm", {0.3f, 1.4f, 0}, 0.3f, 0.28f);
        ik = ape->AddComponent<PlayerIKTestRig>();
        ik->bodyIK = body;
        ik->view.valid = true;
        station = GameObject::Create("Station")->AddComponent<testkit::ReadOnlyConsole>();
        idleLeft = Point("IdleLeft", {-0.3f, 1.2f, 0.4f});
        idleRight = Point("IdleRight", {0.3f, 1.2f, 0.4f});
        station->IdleIKTargets.leftHand = idleLeft;
        station->IdleIKTargets.rightHand = idleRight;
        Frame();
    }
    // Builds upper, middle and end as a chain of parents. Each bone is parented first and then
    // placed in world space, so its position doesn't depend on its parent's. The left arm, for
    // example, has its shoulder at y 1.4, its elbow at 1.1 and its hand at 0.82. The 0.02 forward
    // at the middle joint keeps the limb from being perfectly straight and so gives it a side to
    // bend to.
    engine::render::IKLimb Limb(GameObject* ape, const std::string& name, Vector3 top, float upperLength,
                                float lowerLength) {
        auto* upper = GameObject::Create(name + "Upper")->transform();
        upper->SetParent(ape->transform(), false);
        upper->SetPosition(top);
        auto* middle = GameObject::Create(name + "Middle")->transform();
        middle->SetParent(upper, false);
        middle->SetPosition(top + Vector3(0, -upperLength, 0.02f));
        auto* end = GameObject::Create(name + "End")->transform();
        end->SetParent(middle, false);
        end->SetPosition(top + Vector3(0, -upperLength - lowerLength, 0));
        engine::render::IKLimb limb;
        limb.upper = upper;
        limb.middle = middle;
        limb.end = end;
        return limb;
    }
    Transform* Point(const std::string& name, Vector3 at) {
        auto* t = GameObject::Create(name)->transform();
        t->SetPosition(at);
        return t;
    }
    IKEffector& E(int limb) { return body->effectors()[static_cast<size_t>(limb)]; }
    // Each limb's position weight and target, as a line to compare.
    std::string Limbs() {
        // A weight is reduced to 1 or 0, so 0.8 also reads as 1 and tests of exact weights look at
        // the effector itself. The target's name is printed whatever the weight is, so a target
        // left behind on a released limb makes the comparison fail. Each limb ends with a space,
        // the last one too, and the expected strings must have it.
        std::string out;
        const char* names[] = {"LF", "RF", "LH", "RH"};
        for (int limb = 0; limb < 4; ++limb) {
            IKEffector& e = E(limb);
            Transform* t = e.target.Get();
            out += std::string(names[limb]) + "=" + (e.positionWeight > 0 ? "1" : "0") + ":" +
                   (t ? t->gameObject()->name() : "-") + " ";
        }
        return out;
    }
    // The controller learns of the station only through the view, so the frame is needed before
    // the state or the limbs can be checked.
    void Use(testkit::ReadOnlyConsole* at) {
        ik->view.activeInteractable = at;
        Frame();
    }

    BodyIK* body = nullptr;
    PlayerIKTestRig* ik = nullptr;
    testkit::ReadOnlyConsole* station = nullptr;
    Transform *idleLeft = nullptr, *idleRight = nullptr;
};

// The rows share one controller, so each starts from the state the row before left behind.
// Together they fix the order of precedence: stunned or downed comes first and gives Idle, then
// being carried, then interacting, then climbing. The row "carried at a station" sets carried,
// interacting and climbing together and must give BeingCarried. Rows that follow a station expect
// no targets, which shows that the idle points are removed on the change.
TEST_F(PlayerIKTest, TheStateFollowsTheAvatarFirstMatchFirstAndEachChangeStartsCleared) {
    struct Case {
        const char* what;
        bool stunned, downed, carried, interacting, climbing;
        IKState state;
        const char* limbs;
    } cases[] = {
        {"nothing", false, false, false, false, false, IKState::Idle, "LF=0:- RF=0:- LH=0:- RH=0:- "},
        {"at a station", false, false, false, true, false, IKState::Interacting,
         "LF=0:- RF=0:- LH=1:IdleLeft RH=1:IdleRight "},
        {"at a station while climbing", false, false, false, true, true, IKState::Interacting,
         "LF=0:- RF=0:- LH=1:IdleLeft RH=1:IdleRight "},
        {"climbing, nothing to hold", false, false, false, false, true, IKState::Climbing,
         "LF=0:- RF=0:- LH=0:- RH=0:- "},
        {"carried at a station", false, false, true, true, true, IKState::BeingCarried, "LF=0:- RF=0:- LH=0:- RH=0:- "},
        {"stunned and carried", true, false, true, true, false, IKState::Idle, "LF=0:- RF=0:- LH=0:- RH=0:- "},
        {"at a station again", false, false, false, true, false, IKState::Interacting,
         "LF=0:- RF=0:- LH=1:IdleLeft RH=1:IdleRight "},
        {"downed at a station", false, true, false, true, false, IKState::Idle, "LF=0:- RF=0:- LH=0:- RH=0:- "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ik->view.stunned = c.stunned;
        ik->view.downed = c.downed;
        ik->view.beingCarried = c.carried;
        ik->view.climbing = c.climbing;
        ik->view.activeInteractable = c.interacting ? station : nullptr;
        Frame();
        EXPECT_EQ(ik->state(), c.state);
        EXPECT_EQ(Limbs(), c.limbs);
    }
    // A peer where the avatar is not valid changes nothing.
    ik->view = {};
    // The last row ended in Idle. If this view were taken into account, the station would turn the
    // state into Interacting, so staying Idle shows that it was not read any further.
    ik->view.activeInteractable = station;
    Frame();
    EXPECT_EQ(ik->state(), IKState::Idle);
}

TEST_F(PlayerIKTest, AGrabPointGoesToTheHandItsTypeNamesAndTheOtherHandRests) {
    Use(station);
    Transform* grab = Point("Grab", {});
    struct Case {
        Grab type;
        float x; // the grab point at (x, 1.2, 0.35)
        const char* limbs;
    } cases[] = {
        {Grab::ClosestHand, -0.2f, "LF=0:- RF=0:- LH=1:Grab RH=1:IdleRight "},
        {Grab::ClosestHand, 0.0f, "LF=0:- RF=0:- LH=1:IdleLeft RH=1:Grab "}, // a tie: the right hand
        {Grab::ClosestHand, 0.2f, "LF=0:- RF=0:- LH=1:IdleLeft RH=1:Grab "},
        {Grab::LeftHand, 0.25f, "LF=0:- RF=0:- LH=1:Grab RH=1:IdleRight "},
        {Grab::RightHand, -0.25f, "LF=0:- RF=0:- LH=1:IdleLeft RH=1:Grab "},
        {Grab::BothHands, 0.0f, "LF=0:- RF=0:- LH=1:Grab RH=1:Grab "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 100 + static_cast<int>(c.x * 100));
        // The point is moved before it is handed over, so that the choice of the closest hand is
        // made from the new position.
        grab->SetPosition({c.x, 1.2f, 0.35f});
        ik->SetGrabIKTarget(grab, c.type);
        Frame();
        EXPECT_EQ(Limbs(), c.limbs);
    }
    // The hand that holds it is on it.
    EXPECT_LT(Vector3::Distance(E(kLH).bone()->position(), grab->position()), 1e-3f);
    // The last row gave the point to both hands. From either shoulder, (0, 1.2, 0.35) is about
    // 0.50 away and the arm is 0.58 long, so both hands can really touch it and the strict
    // tolerance holds.
    EXPECT_LT(Vector3::Distance(E(kRH).bone()->position(), grab->position()), 1e-3f);
    // Let go: both hands rest again, the grab type as given.
    ik->SetGrabIKTarget(nullptr, Grab::ClosestHand);
    // Checked before any frame has run: giving the point back restores the resting targets within
    // the call itself. The same check after the frame shows that the regular update agrees, and
    // only then is the bone's own position compared.
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=1:IdleLeft RH=1:IdleRight ");
    Frame();
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=1:IdleLeft RH=1:IdleRight ");
    EXPECT_LT(Vector3::Distance(E(kRH).bone()->position(), idleRight->position()), 1e-3f);
}

// A station hands its grab point over as its use starts, before the next fixed step sees the
// use: the grab point stays, and the hand reaches it even at a station without resting places.
TEST_F(PlayerIKTest, AGrabPointHandedOverAsTheUseStartsIsKeptAndReachedWithoutRestingPlaces) {
    // No idle targets are set on this station, so a hand without the grab point has nothing to
    // rest on and must stay at weight 0.
    auto* bare = GameObject::Create("Bare")->AddComponent<testkit::ReadOnlyConsole>();
    Transform* grab = Point("Grab", {0.35f, 1.1f, 0.3f});
    // Taken before anything is grabbed, as the reference for the free hand.
    Vector3 leftRest = E(kLH).bone()->position();
    // The controller is still Idle at this point. The change to Interacting in the next frame
    // clears the solver, and the grab point must come through that change.
    ik->SetGrabIKTarget(grab, Grab::RightHand);
    Use(bare);
    EXPECT_EQ(ik->state(), IKState::Interacting);
    EXPECT_EQ(ik->currentGrabIKTarget(), grab);
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=0:- RH=1:Grab ");
    EXPECT_LT(Vector3::Distance(E(kRH).bone()->position(), grab->position()), 1e-3f);
    EXPECT_LT(Vector3::Distance(E(kLH).bone()->position(), leftRest), 1e-5f) << "the free hand keeps its pose";

    // Let go at a station without resting places: the hand is its own again.
    ik->SetGrabIKTarget(nullptr, Grab::ClosestHand);
    Frame();
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=0:- RH=0:- ");

    // A change into any other state but being carried drops the grab point.
    ik->SetGrabIKTarget(grab, Grab::RightHand);
    ik->view.activeInteractable = nullptr;
    ik->view.climbing = true;
    Frame();
    EXPECT_EQ(ik->state(), IKState::Climbing);
    EXPECT_EQ(ik->currentGrabIKTarget(), nullptr);
    // Set while climbing and lost on the change to Idle. The type given with it survives, so a
    // null target doesn't mean that the type was reset as well.
    ik->SetGrabIKTarget(grab, Grab::LeftHand);
    ik->view.climbing = false;
    Frame();
    EXPECT_EQ(ik->currentGrabIKTarget(), nullptr);
    EXPECT_EQ(ik->grabType(), Grab::LeftHand);
}

TEST_F(PlayerIKTest, TheOwnPlayersCursorLeadsTheNearerHand) {
    // The two hands get different spacings, and below opposite roll offsets, so that using the
    // wrong hand's value can't pass.
    ik->spacingFromContacts = {0, 0, 0.05f, 0.1f};
    ik->rotationOffsets[kLH] = Quaternion::Euler(0, 0, 30);
    ik->rotationOffsets[kRH] = Quaternion::Euler(0, 0, -30);
    ik->view.inputAuthority = true;
    Use(station);
    // The plane passes between the resting hands.
    testkit::ExpectNear(ik->lastPlanePoint, (idleLeft->position() + idleRight->position()) * 0.5f, 1e-5f);
    Vector3 f{0, 0, 1};
    // The hand is chosen by its distance to the resting points. The cursor at (-0.2, 1.25, 0.4) is
    // about 0.11 from the left one and 0.50 from the right one, so the left hand follows; at x = 0
    // both are equally far and the right hand gets it. The four rows that follow nobody reuse the
    // first cursor and change one condition each, so that condition alone accounts for the
    // difference.
    struct Case {
        const char* what;
        Vector3 cursor;
        bool authority = true, disableCursor = false, debugOff = false, camera = true;
        int follows; // the hand that follows, or -1
    } cases[] = {
        {"nearer the left", {-0.2f, 1.25f, 0.4f}, true, false, false, true, kLH},
        {"halfway", {0, 1.25f, 0.4f}, true, false, false, true, kRH},
        {"nearer the right", {0.25f, 1.1f, 0.4f}, true, false, false, true, kRH},
        {"another player's ape", {-0.2f, 1.25f, 0.4f}, false, false, false, true, -1},
        {"a station without cursor", {-0.2f, 1.25f, 0.4f}, true, true, false, true, -1},
        {"tracking switched off", {-0.2f, 1.25f, 0.4f}, true, false, true, true, -1},
        {"no camera", {-0.2f, 1.25f, 0.4f}, true, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the resting hands.
        ik->SetGrabIKTarget(nullptr, Grab::ClosestHand);
        ik->view.inputAuthority = c.authority;
        station->DisableCursor = c.disableCursor;
        ik->debugDisableCursorTracking = c.debugOff;
        ik->hasCamera = c.camera;
        ik->cursor = c.cursor;
        Frame();
        for (int hand : {kLH, kRH}) {
            IKEffector& e = E(hand);
            // Both hands keep full weight in each row: one that doesn't follow the cursor is on
            // its idle point and not released.
            EXPECT_EQ(e.positionWeight, 1);
            if (hand != c.follows) {
                EXPECT_EQ(e.target.Get(), hand == kLH ? idleLeft : idleRight);
                continue;
            }
            // A following hand has no target transform; its position and rotation are written
            // directly. An idle target left in place would show here.
            EXPECT_EQ(e.target.Get(), nullptr);
            float spacing = ik->spacingFromContacts[static_cast<size_t>(hand)];
            // The hand stops short of the cursor, back along the camera's direction. With the
            // cursor at z 0.4 the left hand goes to 0.35 and the right one to 0.30.
            testkit::ExpectNear(e.position, c.cursor - f * spacing, 1e-5f);
            EXPECT_LT(Quaternion::Angle(e.rotation, Quaternion::LookRotation(f, Vector3::up) * ik->rotationOffsets[static_cast<size_t>(hand)]),
                      0.01f);
        }
    }
}

TEST_F(PlayerIKTest, ClimbingLimbsHoldTheWallWhereTheirRayHitsAndTheRestKeepTheirPose) {
    // A wall 0.5 in front from knee height up: the hands reach it, the feet's rays pass below.
    auto* wall = GameObject::Create("Wall");
    // The box is 2 high and 1 deep around (0, 1.5, 1), so its face is at z 0.5 and it spans y 0.5
    // to 2.5. The hands hang at 0.82, inside that span, and the feet at 0.08, below it.
    wall->transform()->SetPosition({0, 1.5f, 1});
    wall->AddComponent<engine::physics::BoxCollider>()->SetSize({4, 2, 1});
    // Four different values, so that each limb must use its own: the left hand is aimed at z 0.47
    // and the right one at 0.46.
    ik->spacingFromContacts = {0.01f, 0.02f, 0.03f, 0.04f};
    ik->ikGoalWeight = 0.8f;
    ik->view.climbing = true;
    ik->view.climbableLayerMask = ~0;
    Vector3 footRest = E(kLF).bone()->position();
    Frames(2);
    EXPECT_EQ(ik->state(), IKState::Climbing);
    for (int limb : {kLH, kRH}) {
        IKEffector& e = E(limb);
        EXPECT_FLOAT_EQ(e.positionWeight, 0.8f);
        EXPECT_FLOAT_EQ(e.rotationWeight, 0.8f);
        EXPECT_NEAR(e.position.z, 0.5f - ik->spacingFromContacts[static_cast<size_t>(limb)], 1e-4f);
        // Two parents up from the hand is the shoulder, which the solver doesn't move, so the
        // height is derived from y 1.4 - 0.58 = 0.82 and not from the hand's current, already
        // solved position.
        EXPECT_NEAR(e.position.y, E(limb).bone()->parent()->parent()->position().y - 0.58f, 0.05f)
            << "aimed at the bone's own height";
        // The hand faces into the wall, along +z, with the limb's own offset applied after that.
        EXPECT_LT(Quaternion::Angle(e.rotation, Quaternion::LookRotation({0, 0, 1}, Vector3::up) *
                                                    ik->rotationOffsets[static_cast<size_t>(limb)]),
                  0.01f);
    }
    for (int limb : {kLF, kRF}) {
        EXPECT_EQ(E(limb).positionWeight, 0);
        EXPECT_EQ(E(limb).rotationWeight, 0);
    }
    EXPECT_LT(Vector3::Distance(E(kLF).bone()->position(), footRest), 1e-5f);
    // The right hand's target is about 0.74 from its shoulder and the arm is only 0.58 long, so
    // the hand can't arrive. The check asks for a clear move forward from z 0 and not for contact.
    EXPECT_GT(E(kRH).bone()->position().z, 0.3f) << "the hand went towards the wall";
}

TEST_F(PlayerIKTest, ACarriedApeHoldsItsGrabPointUntilItIsCleared) {
    Transform* grab = Point("Grab", {-0.25f, 1.6f, 0.3f});
    // Handed over while still Idle and before the carry is seen, so the next frame has to change
    // state without losing it.
    ik->SetGrabIKTarget(grab, Grab::ClosestHand);
    ik->view.beingCarried = true;
    Frame();
    EXPECT_EQ(ik->state(), IKState::BeingCarried);
    EXPECT_EQ(ik->currentGrabIKTarget(), grab) << "being carried keeps the grab point";
    // The point lies on the left side, so the left hand takes it. Without a station the right hand
    // has no resting place and stays released.
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=1:Grab RH=0:- ");
    // A new grab point while carried is placed at once, from a cleared solver.
    ik->SetGrabIKTarget(grab, Grab::BothHands);
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=1:Grab RH=1:Grab ");
    ik->SetGrabIKTarget(grab, Grab::RightHand);
    // No frame has run since the hand-over to both hands, so the left hand must have been released
    // by this call. The right shoulder is about 0.66 from the point, beyond the arm's 0.58, which
    // is why targets are compared here and not bone positions.
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=0:- RH=1:Grab ");
    Frame();
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=0:- RH=1:Grab ");
    // Dropped: nothing held, the grab type kept.
    ik->ClearIKTarget();
    Frame();
    EXPECT_EQ(Limbs(), "LF=0:- RF=0:- LH=0:- RH=0:- ");
    EXPECT_EQ(ik->currentGrabIKTarget(), nullptr);
    EXPECT_EQ(ik->grabType(), Grab::RightHand);
}

// The content's ape climbing the test ship's wall: its four limbs are on the wall on the peer
// that moves it and on the other, from the replicated state; off the wall they hang again.
TEST(ApeIK, TheApesLimbsHoldTheClimbingWallOnEveryPeer) {
    player_test::ApeArena a(2);
    // The IK places limbs only inside a game session that is not being left.
    for (int i = 0; i < 2; ++i)
        a.c.In(i, [] {
            // Each peer needs its own manager, linked from within that peer. The callback's answer
            // of false stands for a session that is not being left.
            auto* manager = GameObject::Create("Game")->AddComponent<engine::Behaviour>();
            Orvane::Utilities::SessionLink::LinkGameManager(manager, [] { return false; });
        });
    PlayerController* ape = a.Spawn(0, {0, 0, 7});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    PlayerController* copy = a.Copy(1, ape);
    ASSERT_NE(copy, nullptr);
    // A lambda that returns a value can't use ASSERT, so a missing controller is reported with
    // EXPECT and yields an empty list, which the size check at the call then stops on.
    auto limbs = [](PlayerController* p) {
        auto* ik = p->playerIKController.Get();
        EXPECT_NE(ik, nullptr);
        std::vector<Transform*> bones;
        if (ik && ik->bodyIK.Get())
            for (auto& e : ik->bodyIK->effectors()) bones.push_back(e.bone());
        return bones;
    };
    a.scripts[0] = [] { return player_test::Stick{0, 1, false}; };
    bool climbing = false;
    // The copy learns of the state through replication, so the loop goes on until both peers
    // report climbing, for at most 240 steps.
    for (int f = 0; f < 240 && !climbing; ++f) {
        a.c.Step();
        climbing = ape->currentStateEnum.Get() == player_test::State::CLIMBING &&
                   copy->currentStateEnum.Get() == player_test::State::CLIMBING;
    }
    ASSERT_TRUE(climbing);
    // Some further steps let the pose settle on both peers, because the bones are compared with
    // their targets and not just the state.
    a.c.Step(20);
    for (PlayerController* p : {ape, copy}) {
        SCOPED_TRACE(p == ape ? "owner" : "copy");
        ASSERT_EQ(limbs(p).size(), 4u);
        for (auto& e : p->playerIKController->bodyIK->effectors()) {
            ASSERT_NE(e.bone(), nullptr);
            SCOPED_TRACE(e.bone()->gameObject()->name());
            // Two separate claims: the target is on the face at z 9.5 to within a millimetre, and
            // the bone has come within 3 cm of that target. A wrong ray fails the first, a limb
            // that can't stretch far enough the second.
            EXPECT_NEAR(e.position.z, 9.5f, 1e-3f) << "a hold on the wall's face";
            EXPECT_LT(Vector3::Distance(e.bone()->position(), e.position), 0.03f) << "reached";
        }
    }
    // Down again: the limbs are animated, nowhere near the wall.
    int tick = 0;
    // The counter makes the flag true for the first reading only, so it acts as a single press and
    // isn't held down.
    a.scripts[0] = [&] { return player_test::Stick{0, 0, tick++ == 0}; };
    bool down = false;
    for (int f = 0; f < 240 && !down; ++f) {
        a.c.Step();
        down = ape->currentStateEnum.Get() == player_test::State::GROUNDED_MOVEMENT &&
               copy->currentStateEnum.Get() == player_test::State::GROUNDED_MOVEMENT;
    }
    ASSERT_TRUE(down);
    a.c.Step(5);
    // 9.3 is 0.2 short of the wall's face, so a limb still held by its old target at 9.5 would
    // fail.
    for (PlayerController* p : {ape, copy})
        for (Transform* bone : limbs(p)) EXPECT_LT(bone->position().z, 9.3f);
}

} // namespace

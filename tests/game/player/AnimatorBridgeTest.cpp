// The ape's animator bridge across peers: the owner writes the parameters from the avatar's
// movement, vitals, stun and emotes; the other peers see them through the networked animator
// and follow the carry and the skin state from the replicated state.
#include "tests/game/player/ApeArena.h"
#include "tests/support/game/MatchPeer.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/rig/RagdollUtility.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/presentation/PlayerSkinVisualsController.h"
#include "game/presentation/PlayerVisuals.h"
#include "game/utilities/SessionLink.h"

#include <set>

namespace {

using engine::Vector2;
using engine::Vector3;
using Orvane::Player::EmoteTypes;
using Orvane::Player::PlayerAnimatorController;
using player_test::ApeArena;
using player_test::Stick;
using ::Player::PlayerController;

// Reaches the animator through the bridge and checks no pointer on the way, so a test has to
// assert its ape and copy before it uses these helpers. The same helpers read either peer's view;
// which one depends on the pointer passed in.
engine::render::Animator* AnimatorOf(PlayerController* ape) { return ape->AnimatorController()->AnimatorComponent(); }
float F(PlayerController* ape, const char* name) { return AnimatorOf(ape)->GetFloat(name); }
bool B(PlayerController* ape, const char* name) { return AnimatorOf(ape)->GetBool(name); }
int I(PlayerController* ape, const char* name) { return AnimatorOf(ape)->GetInteger(name); }

// Peer 0 owns the ape; peer 1 watches its copy.
class AnimatorBridge : public ::testing::Test {
protected:
    // Spawn and Copy can both return null, and a constructor can't abort a test, so the pointers
    // are stored as they come and the tests that need them assert them first.
    AnimatorBridge() : a(2) {
        ape = a.Spawn(0, {0, 0, -10});
        // Copy looks the ape up on peer 1 by its network id, so the spawn has to have arrived
        // there. These steps give it time to.
        a.c.Step(10);
        copy = ape ? a.Copy(1, ape) : nullptr;
    }
    // Owns both peers' worlds. The two pointers below are borrowed from it: ape from peer 0's
    // world, copy from peer 1's.
    ApeArena a;
    PlayerController* ape = nullptr;
    PlayerController* copy = nullptr;
};

TEST_F(AnimatorBridge, WalkingDrivesTheMotionOnTheOwnerAndTheCopyAlike) {
    ASSERT_TRUE(ape && copy);
    ASSERT_NE(AnimatorOf(copy), nullptr);
    // The script is sampled again for each tick's input, so the stick stays pushed forward until
    // the script is replaced. The 90 steps are 1.5 seconds at 60 Hz.
    a.scripts[0] = [] { return Stick{0, 1}; };
    a.c.Step(90);
    // Both views must pass the same checks. The owner works its values out from the movement,
    // while the copy has to receive them over the network.
    for (PlayerController* view : {ape, copy}) {
        SCOPED_TRACE(view == ape ? "owner" : "copy");
        // A float-equal check needs the smoothing to arrive at 1; a blend that merely creeps
        // towards its target would fail here and again at 0 after the stop.
        EXPECT_FLOAT_EQ(F(view, "MotionSpeed"), 1.0f) << "smoothed up to exactly 1";
        EXPECT_GT(F(view, "MotionV"), 1.0f) << "forward in the body's frame";
        EXPECT_NEAR(F(view, "MotionH"), 0.0f, 0.05f);
        EXPECT_TRUE(B(view, "Grounded"));
        EXPECT_FLOAT_EQ(F(view, "Speed"), 1.0f);
        EXPECT_FLOAT_EQ(F(view, "LocomotionType"), 0.0f);
    }
    // Speed() on the bridge is a different value from the animator's "Speed" parameter, which was
    // just expected to be 1 during this same walk.
    EXPECT_GT(ape->AnimatorController()->Speed(), 1.0f) << "the walk share times the real speed";
    // With an empty script the arena supplies a default Stick, so peer 0 goes on sending input,
    // now with the stick centred.
    a.scripts[0] = nullptr;
    a.c.Step(90);
    EXPECT_FLOAT_EQ(F(ape, "MotionSpeed"), 0.0f);
    EXPECT_FLOAT_EQ(F(copy, "MotionSpeed"), 0.0f);
}

// Checks the direction rule by itself on sample velocities first, then on a live ape, where the
// direction taken at the moment of going down has to outlast later movement.
TEST_F(AnimatorBridge, APoseDirectionFromTheVelocityIsKeptWhileDowned) {
    struct Row {
        Vector3 velocity;
        Vector2 expected;
    };
    // The larger of the sideways (x) and forward (z) parts wins and becomes -1 or 1; the vertical
    // part is ignored. For {-3, 0, 0.5} the sizes are 3 and 0.5, which gives {-1, 0}. Exactly 0.01
    // already counts as movement, which is why the tie row does not come out as zero.
    const Row rows[] = {
        {{-3, 0, 0.5f}, {-1, 0}},      // sliding to its left
        {{0.005f, -3, 0.008f}, {0, 0}}, // falling straight: both sides below 0.01
        {{0.2f, 0, 0.9f}, {0, 1}},
        {{0, 0, -0.02f}, {0, -1}},
        {{0.01f, 0, 0.01f}, {1, 0}},    // a tie takes the sideways axis
    };
    for (const Row& row : rows) {
        Vector2 got = PlayerAnimatorController::DominantDirection(row.velocity);
        EXPECT_EQ(got, row.expected) << row.velocity.ToString();
    }

    ASSERT_TRUE(ape && copy);
    // The velocity is in place before the ape goes down, with no step between, so the pose
    // direction comes from it: 6 sideways against 0.5 forward gives MotionH -1 and MotionV 0.
    a.c.In(0, [&] {
        ape->CharacterMotor->SetDynamicVelocity({-6, 0, 0.5f});
        ape->VitalsController->SetDowned(true);
    });
    a.c.Step(2);
    EXPECT_FLOAT_EQ(F(ape, "MotionH"), -1.0f);
    EXPECT_FLOAT_EQ(F(ape, "MotionV"), 0.0f);
    EXPECT_TRUE(B(ape, "Downed"));
    EXPECT_FLOAT_EQ(F(ape, "DeadType"), 0.0f) << "not on a summary";
    // Dragged forwards later: the pose keeps its direction.
    for (int f = 0; f < 10; ++f) {
        // The velocity is set again before every step, so the forward drag is there on each of the
        // ten ticks. Taken afresh it would give {0, 1}; the kept direction must stay {-1, 0}.
        a.c.In(0, [&] { ape->CharacterMotor->SetDynamicVelocity({0, 0, 4}); });
        a.c.Step(1);
    }
    EXPECT_EQ(ape->AnimatorController()->DownedVector(), (Vector2{-1, 0}));
    // The copy's animator must hold the kept direction as well, although the owner has been moving
    // forwards for ten ticks by now.
    EXPECT_FLOAT_EQ(F(copy, "MotionH"), -1.0f);
    EXPECT_TRUE(B(copy, "Downed"));
    EXPECT_FALSE(a.c.In(0, [&] { return ape->AnimatorController()->isEmoteOk(); })) << "no emotes while downed";
}

// Follows one ape through a chain of emotes. Every step starts from the state the last one left,
// so the order of the blocks matters.
TEST_F(AnimatorBridge, ASecondEmoteGoesThroughNoneAndMoveInputRefusesOrEndsOne) {
    ASSERT_TRUE(ape && copy);
    PlayerAnimatorController* bridge = ape->AnimatorController();
    ASSERT_TRUE(a.c.In(0, [&] { return bridge->isEmoteOk(); }));
    a.c.In(0, [&] { bridge->PlayEmote(EmoteTypes::Dance1); });
    EXPECT_EQ(I(ape, "EmoteType"), 1);
    // The owner's parameter changes within the call and is read without a step. The copy's comes
    // over the network, so it gets up to 60 ticks.
    EXPECT_TRUE(a.c.StepUntil([&] { return I(copy, "EmoteType") == 1; }, 60));
    a.c.In(0, [&] { bridge->PlayEmote(EmoteTypes::Salute); });
    EXPECT_EQ(I(ape, "EmoteType"), 0) << "the first one stops at once";
    a.c.Step(15); // a quarter second
    EXPECT_EQ(I(ape, "EmoteType"), 0);
    // Together with the 15 steps above this makes 35 ticks, about 0.58 seconds, just past the
    // half-second pause at None.
    a.c.Step(20);
    EXPECT_EQ(I(ape, "EmoteType"), 7) << "the new one half a second later";
    EXPECT_TRUE(a.c.StepUntil([&] { return I(copy, "EmoteType") == 7; }, 60));

    // The stick stays pushed for the rest of the test, so the two PlayEmote calls below are both
    // made while moving.
    a.scripts[0] = [] { return Stick{1, 0}; };
    a.c.Step(2);
    EXPECT_EQ(I(ape, "EmoteType"), 0) << "moving ends the emote";
    // An emote started from None shows at once, as Dance1 did, so a 0 here means the request was
    // turned down and is not merely waiting.
    a.c.In(0, [&] { bridge->PlayEmote(EmoteTypes::ThumbsUp); });
    a.c.Step(2);
    EXPECT_EQ(I(ape, "EmoteType"), 0) << "refused while moving";
    a.c.In(0, [&] { bridge->PlayEmote(EmoteTypes::None); });
    EXPECT_EQ(I(ape, "EmoteType"), 0);
}

// Drives the owner's vitals and stuns through a table and compares three results per row: the stun
// flags and locomotion type on the owner, and the skin state on both peers.
TEST_F(AnimatorBridge, StunsPickTheirFlagAndTheSkinStateReachesThePeers) {
    ASSERT_TRUE(ape && copy);
    // The copies follow the recorded skin state only within a session's game.
    a.c.In(1, [] {
        // A bare Behaviour is enough to stand for the game manager. It is linked in peer 1's
        // world, where the copy under test lives.
        auto* manager = engine::GameObject::Create("Game")->AddComponent<engine::Behaviour>();
        Orvane::Utilities::SessionLink::LinkGameManager(manager, [] { return false; });
    });
    // The set function runs in the owner's world. A null flag means that none of the four stun
    // flags may be up.
    struct Row {
        const char* name;
        std::function<void()> set;
        const char* flag;
        Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState skin;
        float locomotion;
    };
    auto vitals = ape->VitalsController.Get();
    // The rows build on each other: "thin air" first clears the temperature of the row before, and
    // "shock" clears the oxygen, so reordering them changes the results. The skin turns Hot or
    // Cold already at 0.5, while the locomotion type changes at 0.9 but not at 0.5. The bonk
    // arrives while the 5 second shock is still running and must replace it.
    const Row rows[] = {
        // The vitals drift back towards 0 by themselves, a little each tick.
        {"hot", [&] { vitals->Temperature = 0.9f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::Hot, 5},
        {"warm", [&] { vitals->Temperature = 0.5f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::Hot, 0},
        {"cold", [&] { vitals->Temperature = -0.5f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::Cold, 0},
        {"freezing", [&] { vitals->Temperature = -0.9f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::Cold, 6},
        {"thin air", [&] { vitals->Temperature = 0; vitals->Oxygen = -0.9f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::None, 7},
        {"rich air", [&] { vitals->Oxygen = 0.9f; }, nullptr, Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::None, 8},
        {"shock", [&] { vitals->Oxygen = 0; ape->NotifyStunned(5, PlayerController::StunTypeEnum::Shock); }, "StunShock",
         Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::Shock, 0},
        {"bonk", [&] { ape->NotifyStunned(5, PlayerController::StunTypeEnum::Bonk); }, "StunBonk", Orvane::Presentation::PlayerSkinVisualsController::SkinVisualState::None, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        a.c.In(0, row.set);
        a.c.Step(2);
        // Goes through all four flags, so a flag left up by an earlier row fails too. The null
        // test comes first because a std::string must not be built from a null pointer.
        for (const char* flag : {"StunBonk", "StunShock", "StunSleep", "StunExplosion"})
            EXPECT_EQ(B(ape, flag), row.flag && std::string(row.flag) == flag) << flag;
        EXPECT_FLOAT_EQ(F(ape, "LocomotionType"), row.locomotion);
        auto* skin = ape->GetComponent<Orvane::Presentation::PlayerSkinVisualsController>();
        auto* skinCopy = copy->GetComponent<Orvane::Presentation::PlayerSkinVisualsController>();
        EXPECT_EQ(skin->ShownState(), row.skin);
        // The owner's skin is checked directly after the two steps; the copy has up to 30 more
        // ticks for the state to reach it.
        EXPECT_TRUE(a.c.StepUntil([&] { return skinCopy->ShownState() == row.skin; }, 30))
            << "the copy shows the recorded state";
    }
}

// Ending a fidget starts the cooldown, and the request to start one is refused until that has run
// out. The first block checks the refusal, the loop checks the choice.
TEST_F(AnimatorBridge, AFidgetStartsOnlyAfterItsCooldownWithOneOfTheFour) {
    ASSERT_TRUE(ape);
    PlayerAnimatorController* bridge = ape->AnimatorController();
    a.c.In(0, [&] {
        bridge->OnFidgetAnimationEnd(); // cooldown of 2..4 s from now
        EXPECT_GE(bridge->NextFidgetTriggerTimer(), 2.0f);
        EXPECT_LE(bridge->NextFidgetTriggerTimer(), 4.0f);
        // Called in the same block as the end of the last fidget, so no time has passed and at
        // least 2 seconds of cooldown remain.
        bridge->OnFidgetAnimationCanStart();
    });
    EXPECT_FLOAT_EQ(F(ape, "FidgetType"), 0.0f) << "still cooling down";
    // A short authored cooldown keeps the rounds quick.
    bridge->fidgetCooldownMin = bridge->fidgetCooldownMax = 0.1f;
    std::set<int> seen;
    // Each round ends the fidget, waits 8 ticks (0.133 seconds against a cooldown of 0.1) and asks
    // for a new one. The pick is random, so the loop runs until four different values have turned
    // up. With four equally likely picks, the chance of missing one in 60 rounds is about one in
    // eight million.
    for (int round = 0; round < 60; ++round) {
        a.c.In(0, [&] { bridge->OnFidgetAnimationEnd(); });
        a.c.Step(8); // past the cooldown
        a.c.In(0, [&] { bridge->OnFidgetAnimationCanStart(); });
        float fidget = F(ape, "FidgetType");
        // The parameter is a float. Without this check the cast below would turn a value such as
        // 2.5 into a plausible 2.
        EXPECT_EQ(fidget, std::floor(fidget));
        seen.insert(static_cast<int>(fidget));
        if (seen.size() == 4) break;
    }
    // Comparing the whole set also catches a wrong value: a refused start would put 0 among the
    // four and fail here.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

// Follows the visual body, apart from the ape itself, through a carry and a drop, and checks where
// it hangs in each peer's own world.
TEST_F(AnimatorBridge, ACarriedApesBodyHangsOnTheCarrierOnEveryPeerAndComesBack) {
    ASSERT_TRUE(ape && copy);
    // The body follows the carry only inside a match.
    testkit::MatchPeer::RegisterPrefabs();
    // Spawned by prefab name, so the registration above has to come first. The match must be there
    // before the carry begins.
    ASSERT_NE(a.c.In(0, [&] { return a.c.Runner(0)->Spawn(std::string("testkit/Match")); }), nullptr);
    PlayerController* carrier = a.Spawn(1, {1.5f, 0, -10});
    ASSERT_NE(carrier, nullptr);
    a.c.Step(10);
    // Pointers belong to one world. Peer 0 sees ape and carrierOnOwner, peer 1 sees copy and
    // carrier, and the two pairs must not be mixed.
    PlayerController* carrierOnOwner = a.Copy(0, carrier);
    // The pick-up is made on the carrier's peer and on its copy of the ape. The ape's owner has to
    // learn of it over the network, hence the wait on both views.
    a.c.In(1, [&] { copy->Interact(carrier); });
    ASSERT_TRUE(a.c.StepUntil([&] { return ape->IsBeingCarried() && copy->IsBeingCarried(); }, 120));
    a.c.Step(5);
    // Each view is paired with the carrier from the same world, since the parent checks compare
    // transforms within one hierarchy.
    for (auto [view, carrying] : {std::pair{ape, carrierOnOwner}, std::pair{copy, carrier}}) {
        PlayerAnimatorController* bridge = view->AnimatorController();
        EXPECT_TRUE(bridge->IsBeingCarriedVisually());
        EXPECT_TRUE(bridge->VisualsRoot()->IsChildOf(carrying->transform())) << "on the carrier's back";
        // The body hangs on the ape's own tracking transform, and the check above shows that this
        // path leads up to the carrier.
        EXPECT_EQ(bridge->VisualsRoot()->parent(), view->CarryTrackingTransform());
    }
    a.c.In(1, [&] { copy->Drop({0, 0, 1}, 5); });
    ASSERT_TRUE(a.c.StepUntil([&] { return !ape->IsBeingCarried() && !copy->IsBeingCarried(); }, 120));
    a.c.Step(5);
    for (PlayerController* view : {ape, copy}) {
        PlayerAnimatorController* bridge = view->AnimatorController();
        EXPECT_FALSE(bridge->IsBeingCarriedVisually());
        EXPECT_EQ(bridge->VisualsRoot()->parent(), view->transform());
        // Changing the parent alone could leave an offset from the carry, so the local position
        // must be back at zero as well.
        EXPECT_EQ(bridge->VisualsRoot()->localPosition(), Vector3::zero);
    }
}

} // namespace

namespace {

// An ending plays when a running task goes straight from Started to Inactive. Passing through
// Completed, or a change to an unrelated task, must not set it off.
TEST_F(AnimatorBridge, OnlyLeavingARunningPersonalTaskPlaysItsEnding) {
    ASSERT_TRUE(ape);
    PlayerAnimatorController* bridge = ape->AnimatorController();
    BaseTaskSO *bathroom = nullptr, *bed = nullptr, *other = nullptr, *bathroomPart = nullptr;
    a.c.In(0, [&] {
        bathroom = engine::Asset::CreateInstance<BaseTaskSO>();
        bed = engine::Asset::CreateInstance<BaseTaskSO>();
        other = engine::Asset::CreateInstance<BaseTaskSO>();
        bathroomPart = engine::Asset::CreateInstance<BaseTaskSO>();
    });
    // ConnectedTask is what makes the part count as the bathroom task; the bridge itself is given
    // just the bathroom and the bed.
    bathroomPart->ConnectedTask = bathroom;
    bridge->bathroomTaskConfig = bathroom;
    bridge->bedTaskConfig = bed;
    using Orvane::Player::TaskActiveState;
    using StunType = PlayerController::StunTypeEnum;

    // The whole sequence runs in one block without a step, so the effects have to be immediate,
    // and the timers can be compared with their full lengths because no time has run off them.
    a.c.In(0, [&] {
        bridge->SetTaskActive(bathroomPart, TaskActiveState::Started); // a related task counts
        EXPECT_TRUE(bridge->IsBathroomTaskActive());
        bridge->SetTaskActive(bathroom, TaskActiveState::Completed); // not yet inactive: no ending
        EXPECT_FALSE(bridge->IsBathroomTaskActive());
        // Completed has already cleared the active flag, so there is no running task left to
        // leave: no stun and no freeze follow.
        bridge->SetTaskActive(bathroom, TaskActiveState::Inactive);
        EXPECT_EQ(ape->StunType.Get(), StunType::None);
        EXPECT_LE(ape->FreezeMoveTimeLeft(), 0.0f);

        bridge->SetTaskActive(bathroom, TaskActiveState::Started);
        bridge->SetTaskActive(other, TaskActiveState::Inactive); // unrelated: ignored
        EXPECT_TRUE(bridge->IsBathroomTaskActive());
        bridge->SetTaskActive(bathroom, TaskActiveState::Inactive);
        EXPECT_EQ(ape->StunType.Get(), StunType::Standard);
        EXPECT_FLOAT_EQ(ape->FreezeMoveTimeLeft(), bridge->poopAnimTime);
        EXPECT_TRUE(AnimatorOf(ape)->GetTrigger(engine::render::Animator::StringToHash("ActionPoopTrigger")));

        // The bed ending begins while the bathroom's Standard stun is still set, and Sleep must
        // take its place.
        bridge->SetTaskActive(bed, TaskActiveState::Started);
        bridge->SetTaskActive(bed, TaskActiveState::Inactive);
        EXPECT_EQ(ape->StunType.Get(), StunType::Sleep);
        EXPECT_FLOAT_EQ(ape->MinStunTimeLeft(), bridge->sleepAnimTime);
        EXPECT_FALSE(bridge->IsBedTaskActive());
    });
}

} // namespace

namespace {

// Covers a whole knock-down in order: bones on the animation, ragdoll on both peers, the fall, the
// end of the stun, then bones back on the animation.
TEST_F(AnimatorBridge, AKnockedDownApeFallsAsARagdollOfItsBonesOnEveryPeerAndGetsUpAgain) {
    ASSERT_TRUE(ape && copy);
    using StunType = PlayerController::StunTypeEnum;
    auto bodiesOf = [](PlayerController* view) { return view->AnimatorController()->RagdollRigidbodies(); };
    // True once the ragdoll is on according to both the utility and the bridge, and every bone
    // body is left to physics. The loop would accept an empty list, which is why the number of
    // bodies is checked separately below.
    auto simulated = [&](PlayerController* view) {
        auto* ragdoll = view->AnimatorController()->ragdollUtility.Get();
        if (!ragdoll || !ragdoll->isRagdoll() || !view->AnimatorController()->IsRagdollEnabled()) return false;
        for (const auto& body : bodiesOf(view))
            if (!body.Get() || body->isKinematic()) return false;
        return true;
    };
    for (PlayerController* view : {ape, copy}) {
        ASSERT_NE(view->AnimatorController()->ragdollUtility.Get(), nullptr);
        EXPECT_EQ(bodiesOf(view).size(), 7u) << "pelvis, chest, head, two arms, two legs";
        // Seven bodies joined into one tree need six joints, one for each body other than the
        // root.
        EXPECT_EQ(view->AnimatorController()->ragdollUtility->joints().size(), 6u);
        EXPECT_FALSE(simulated(view)) << "standing, the bones follow the animation";
    }
    engine::Transform* pelvis = a.c.In(0, [&] { return bodiesOf(ape).front()->transform(); });
    // Taken before the stun as the baseline for the fall. The first body in the list serves as the
    // pelvis, so the list's order matters here.
    const float standing = pelvis->position().y;

    a.c.In(0, [&] { ape->NotifyStunned(3, StunType::Standard); });
    ASSERT_TRUE(a.c.StepUntil([&] { return simulated(ape) && simulated(copy); }, 600)) << "after the ragdoll's delay";
    ASSERT_TRUE(a.c.StepUntil([&] { return pelvis->position().y < standing - 0.2f; }, 600)) << "the body falls";

    // The end of the stun and the end of the ragdoll are awaited one after the other, because the
    // ragdoll may still be on when the stun has cleared. This wait allows 20 seconds for a 3
    // second stun.
    ASSERT_TRUE(a.c.StepUntil([&] { return ape->StunType.Get() == StunType::None && copy->StunType.Get() == StunType::None; },
                              60 * 20));
    ASSERT_TRUE(a.c.StepUntil([&] { return !ape->AnimatorController()->IsRagdollEnabled() &&
                                           !copy->AnimatorController()->IsRagdollEnabled(); }, 600));
    for (PlayerController* view : {ape, copy})
        for (const auto& body : bodiesOf(view)) EXPECT_TRUE(body->isKinematic()) << "back on the animation";
}

} // namespace

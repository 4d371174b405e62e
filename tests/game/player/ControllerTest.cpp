// The avatar across peers: registry lookups, RPC senders, task cooldowns and seats.
#include "tests/support/game/ReadOnlyConsole.h"
#include "tests/game/player/ApeArena.h"
#include "tests/support/game/MatchPeer.h"

#include "engine/core/Transform.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/player/PlayerColorMapSO.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace player_test;

namespace {

// Registered on a peer's interact controller to count tool hits; plain interactions are ignored.
// Being a component as well as a listener, it dies with its game object, which lets a test destroy
// it while a handle to it is still held.
class HitListener : public engine::Behaviour, public Orvane::Interactable::PlayerInteractController::IInteractListener {
    ENGINE_COMPONENT(HitListener)
public:
    // Points at a counter in the test body, which owns it. It must be set before the listener is
    // registered, because the hit callback dereferences it without a null check.
    int* hits = nullptr;
    void OnDidInteract(Orvane::Interactable::IPlayerTargetable*) override {}
    void OnDidHitWithPickupable(Orvane::Interactable::IPlayerTargetable*) override { ++*hits; }
};

} // namespace

// Each peer has its own player system and its own instance of every avatar, so each lookup runs
// with that peer made current.
TEST(ApeController, EveryPeerFindsEachAvatarAndOnlyItsOwnAsLocal) {
    ApeArena a(3);
    EXPECT_EQ(a.c.In(0, [] { return PlayerSystem::Instance()->GetLocalPlayer(); }), nullptr)
        << "no local avatar before it spawned";
    // Indexed by peer; each entry is the instance on the avatar's owner. The other peers hold
    // separate copies, reached through Copy.
    PlayerController* apes[3];
    for (int i = 0; i < 3; ++i) apes[i] = a.Spawn(i, {static_cast<float>(i) * 2, 0, -10});
    a.c.Step(5);
    // A failed ASSERT inside this lambda leaves just the lambda, so the loop still goes on to the
    // remaining peers.
    for (int peer = 0; peer < 3; ++peer)
        a.c.In(peer, [&] {
            PlayerSystem* system = PlayerSystem::Instance();
            ASSERT_NE(system, nullptr);
            EXPECT_EQ(system->ActivePlayers().size(), 3u);
            EXPECT_EQ(system->GetLocalPlayer(), apes[peer]);
            EXPECT_EQ(PlayerController::Local(), apes[peer]);
            for (int other = 0; other < 3; ++other) {
                PlayerController* found = system->GetPlayer(a.c.Runner(other)->LocalPlayer());
                ASSERT_NE(found, nullptr);
                // Ids are compared, not pointers: for another player's avatar the lookup gives
                // this peer's copy, which is a different object from the owner's with the same
                // network id.
                EXPECT_EQ(found->Object()->Id(), apes[other]->Object()->Id());
            }
            // With three peers nobody has index 7; an unknown player gives null.
            EXPECT_EQ(system->GetPlayer(engine::net::PlayerRef::FromIndex(7)), nullptr);
        });

    // Moving on the owner shows on the other peers.
    a.scripts[1] = [] { return Stick{0, -1, false}; };
    // A second of walking towards -z from -10 must pass -14, so the copy has to follow at more
    // than 4 units a second on average, network delay included.
    a.c.Step(60);
    PlayerController* seen = a.Copy(2, apes[1]);
    ASSERT_NE(seen, nullptr);
    EXPECT_LT(seen->transform()->position().z, -10 - 4.0f);
    EXPECT_NEAR(seen->CharacterMotor->Data().TargetPosition.z, apes[1]->CharacterMotor->Data().TargetPosition.z, 0.3f);
    // Drawn between the ticks it received, so a little behind them while it walks.
    EXPECT_NEAR(seen->transform()->position().z, seen->CharacterMotor->Data().TargetPosition.z, 0.6f);
}

// The three senders run from least to most entitled, and each expected x differs from the one
// before: 0 after the refusal, 5 from the master, -5 from the owner. A warp that did nothing would
// therefore show.
TEST(ApeController, OnlyTheOwnerOrTheMasterMayWarpAnAvatar) {
    ApeArena a(3);
    PlayerController* owned = a.Spawn(2, {0, 0, -10});
    a.c.Step(3);
    // Peer 1 is neither the owner nor the master.
    a.c.In(1, [&] { a.Copy(1, owned)->RPC_WarpTo({5, 0, -10}); });
    a.c.Step(5);
    EXPECT_NEAR(owned->CharacterMotor->Data().TargetPosition.x, 0, 0.01f);
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "PlayerController.RPC_WarpTo: this peer may not send it"));
    // Peer 0 is the master.
    a.c.In(0, [&] { a.Copy(0, owned)->RPC_WarpTo({5, 0, -10}); });
    a.c.Step(5);
    EXPECT_NEAR(owned->CharacterMotor->Data().TargetPosition.x, 5, 0.01f);
    a.c.In(2, [&] { owned->RPC_WarpTo({-5, 0, -10}); });
    a.c.Step(3);
    EXPECT_NEAR(owned->CharacterMotor->Data().TargetPosition.x, -5, 0.01f);
}

TEST(ApeController, APoopTaskIsRefusedForItsCooldownAndOnlyTheMasterStartsIt) {
    // The minute and a half of the cooldown in frames of a fifteenth of a second.
    constexpr int kFramesPerSecond = 15;
    testkit::ClusterOptions slow;
    // Long frames keep the wait cheap: 90 s take 1350 frames here against 5400 at 60 a second.
    slow.frame = 1.0f / kFramesPerSecond;
    ApeArena a(2, slow);
    PlayerController* ape = a.Spawn(1, {0, 0, -10});
    a.c.Step(3);
    // The task is created, and at the end destroyed, with peer 1 current, so its whole life
    // belongs to the peer that asks about it.
    std::unique_ptr<BaseTaskSO> poop = a.c.In(1, [] { return std::make_unique<BaseTaskSO>(); });
    poop->CooldownGroup = TaskCooldownGroup::Poop;
    // Asks on the owner's peer, so a cooldown started by the master must first travel there before
    // it counts.
    auto can = [&] { return a.c.In(1, [&] { return ape->CanHaveTask(poop.get()); }); };
    EXPECT_TRUE(can());
    // No task at all is never held back by a cooldown.
    EXPECT_TRUE(a.c.In(1, [&] { return ape->CanHaveTask(nullptr); }));

    a.c.In(1, [&] { ape->Rpc_NotifyTaskWithCooldownGroup(TaskCooldownGroup::Poop); });
    a.c.Step(3);
    EXPECT_TRUE(can()) << "the owner is not the master: refused";

    a.c.In(0, [&] { a.Copy(0, ape)->Rpc_NotifyTaskWithCooldownGroup(TaskCooldownGroup::Poop); });
    a.c.Step(3);
    EXPECT_FALSE(can());
    // 89 s is 1335 frames; with the 3 stepped after the call that makes 1338, or 89.2 s, just
    // short of the limit.
    a.c.Step(kFramesPerSecond * 89);
    EXPECT_FALSE(can()) << "still within 90 s";
    // The product comes first, 15 * 6 = 90, then 90 / 5 = 18 frames or 1.2 s. The total is 1356
    // frames, 90.4 s, which leaves 0.4 s for the call's delivery.
    a.c.Step(kFramesPerSecond * 6 / 5);
    EXPECT_TRUE(can());
    a.c.In(1, [&] { poop.reset(); });
}

// The seat is taken twice, first without a focus and then with one, to separate what each form
// does: both stop movement, while the focus also places the ape and removes its gravity.
TEST(ApeController, ASeatWithAFocusHoldsTheApeStillWithoutGravityUntilItIsLeft) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(3);
    a.c.In(0, [&] {
        auto* seat = engine::GameObject::Create("Seat")->AddComponent<testkit::ReadOnlyConsole>();
        auto* focus = engine::GameObject::Create("Focus")->transform();
        focus->SetPosition({3, 0.5f, -8});
        ape->SetUsingInteractable(seat, nullptr, false);
        EXPECT_FALSE(ape->MovementEnabled());
        EXPECT_EQ(ape->InteractController()->ActiveInteractable(), seat);
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, ape->BaseGravity().y) << "without a focus only movement stops";
        // Taking the same seat again, now with a focus, is accepted without leaving it first.
        ape->SetUsingInteractable(seat, focus, false);
    });
    // The stick is pushed for half a second while seated, so the position checks below prove that
    // input is ignored and not merely absent.
    a.scripts[0] = [] { return Stick{1, 0, true}; };
    a.c.Step(30);
    EXPECT_NEAR(ape->CharacterMotor->Data().TargetPosition.x, 3, 0.01f);
    EXPECT_NEAR(ape->CharacterMotor->Data().TargetPosition.y, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(ape->Env->Gravity.y, 0.00001f);
    // Leaving restores both movement and base gravity within the call; no step is needed before
    // the checks.
    a.c.In(0, [&] { ape->ClearUsingInteractable(ape->InteractController()->ActiveInteractable(), nullptr); });
    EXPECT_TRUE(ape->MovementEnabled());
    EXPECT_FLOAT_EQ(ape->Env->Gravity.y, ape->BaseGravity().y);
}

TEST(ApeController, TheSuitTakesTheCrewColourOnEveryPeerAndToolHitsReachTheHands) {
    ApeArena a(2);
    for (int i = 0; i < 2; ++i)
        a.c.In(i, [] {
            auto* map = engine::Asset::CreateInstance<Orvane::Player::PlayerColorMapSO>();
            for (float shift : {0.0f, 45.0f, 90.0f}) map->Colors.push_back({shift});
            // The colour map is set on each peer separately, and before the ape spawns, since
            // every peer colours its own instance from its own map.
            PlayerSystem::Instance()->ColorMap = map;
        });
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    // Set on the owner alone; the steps after it carry the index to the other peer. Index 4 among
    // three colours wraps to 4 % 3 = 1, the shift of 45.
    a.c.In(0, [&] { ape->ColorIndex = 4; });
    a.c.Step(3);
    PlayerController* copy = a.Copy(1, ape);
    ASSERT_NE(copy, nullptr);
    for (PlayerController* pc : {ape, copy}) {
        // Without a game manager the default suit; slot 4 of three colours is the second.
        ASSERT_NE(pc->RuntimeSuitMaterial(), nullptr);
        EXPECT_EQ(pc->RuntimeSuitMaterial()->name, "ApeSuit");
        EXPECT_FLOAT_EQ(pc->RuntimeSuitMaterial()->GetFloat(PlayerController::colorShiftString), 45.0f);
        ASSERT_FALSE(pc->suitRenderers.empty());
        EXPECT_EQ(pc->suitRenderers[0]->sharedMaterial(), pc->RuntimeSuitMaterial()) << "each avatar wears its own copy";
    }
    // The two instances have equal colours but separate materials, so changing one avatar's suit
    // leaves the other's alone.
    EXPECT_NE(ape->RuntimeSuitMaterial(), copy->RuntimeSuitMaterial());
    // A negative index must stay within the list: -3 gives the first colour's shift, 0.
    EXPECT_FLOAT_EQ(a.c.In(0, [] { return PlayerSystem::Instance()->ColorMap->GetColor(-3); }), 0.0f);

    // The hit reaches the attacker's hands, whose listeners hear of it while they live.
    int hits = 0;
    using Handle = std::unique_ptr<Orvane::Interactable::PlayerInteractController::PlayerInteractListenerHandle>;
    // Fills in the caller's pointer through the reference and returns the handle that keeps the
    // registration. The counter is set before registering, so no hit can arrive while it is null.
    auto listen = [&](HitListener*& listener) {
        return a.c.In(1, [&] {
            listener = engine::GameObject::Create("Listener")->AddComponent<HitListener>();
            listener->hits = &hits;
            return Orvane::Interactable::PlayerInteractController::Of(copy)->AddInteractListener(listener);
        });
    };
    // The call names the victim as the object and the attacker as the argument. No step follows
    // it, so the listeners must be told before the call returns.
    auto hit = [&] { a.c.In(0, [&] { ape->HitWithPickupable(copy); }); };
    HitListener* kept = nullptr;
    HitListener* gone = nullptr;
    Handle keptHandle = listen(kept);
    hit();
    EXPECT_EQ(hits, 1);
    // A listener destroyed while its handle is still held is skipped, never called.
    Handle goneHandle = listen(gone);
    // DestroyImmediate takes effect at once, so the next hit already meets a dead listener behind
    // a live handle.
    a.c.In(1, [&] { engine::Object::DestroyImmediate(gone->gameObject()); });
    hit();
    EXPECT_EQ(hits, 2) << "only the live listener hears it";
    // A handle that goes takes its listener with it.
    keptHandle.reset();
    hit();
    EXPECT_EQ(hits, 2);
    // Releasing a handle after its listener has died must also work.
    goneHandle.reset();
    // Dropping a handle ends the registration but does not destroy the listener itself.
    EXPECT_TRUE(kept->IsAlive());
}

TEST(ApeController, AStunLastsItsTimeAndHalfASecondOnTheGroundAndAnUpwardImpulseOnlyCancelsTheFall) {
    ApeArena a(2);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(10);
    PlayerController* copy = a.Copy(1, ape);
    a.c.In(0, [&] { ape->NotifyStunned(0.1f, PlayerController::StunTypeEnum::Standard); });
    int ticks = 0;
    // The cap of 120 ticks, two seconds, ends the loop if the stun never does; the upper bound
    // below then fails instead of the test hanging.
    while (ape->IsStunned() && ticks < 120) {
        a.c.Step();
        ++ticks;
        if (ticks == 10) {
            EXPECT_TRUE(copy->IsStunned()) << "the other peer sees the stun";
        }
    }
    // At 60 ticks a second the half second on the ground is 30 ticks. It runs alongside the 0.1 s
    // and is not added to it: a sum would be 36 ticks and break the upper bound of 33.
    EXPECT_GE(ticks, 30) << "not over after its 0.1 s";
    EXPECT_LE(ticks, 33);

    // From the capsule centre the push is straight up: n = up keeps the horizontal velocity.
    a.c.In(0, [&] {
        auto& motor = *ape->CharacterMotor;
        motor.SetDynamicVelocity({3, -2, 0});
        // The capsule's position is at its foot, so half the height up is its centre. A source
        // exactly there has no direction away from it, which is the degenerate case tried here.
        engine::Vector3 centre = motor.Data().TargetPosition + engine::Vector3::up * (motor.height() * 0.5f);
        ape->ApplyImpulseStun(centre, 5, 4, 1, false, PlayerController::StunTypeEnum::Bonk, 0);
        EXPECT_FLOAT_EQ(motor.Data().DynamicVelocity.x, 3);
        // The fall of -2 is cancelled to 0 while the sideways 3 stays. The impulse is just the
        // upward force of 4; the directional force of 5 adds nothing without a direction.
        EXPECT_FLOAT_EQ(motor.Data().DynamicVelocity.y, 0);
        EXPECT_EQ(motor.Data().ExternalImpulse, (engine::Vector3{0, 4, 0}));
    });
    int bonks = 0;
    // Subscribing after the impulse is early enough, because the other peer hears of it during the
    // steps that follow.
    copy->onStunBonk.Add(engine::Unowned([&] { ++bonks; }));
    a.c.Step(3);
    EXPECT_EQ(bonks, 1) << "a bonk plays on the other peers";

    // Downing instead of stunning.
    a.c.In(0, [&] { ape->ApplyImpulseStun({0, 0, 0}, 1, 0, 1, true, PlayerController::StunTypeEnum::Standard, 0); });
    // Downing takes hold within the call, although the one-second stun from before is still
    // running.
    EXPECT_TRUE(ape->IsDowned());
}

TEST(ApeController, SummaryPosesComeFromTheOwnerOrTheMasterOnTheWayToTheSummaryAndADefeatFloatsWithoutGravity) {
    ApeArena a(3);
    // The prefabs must be registered before the match is spawned by name on the next line.
    testkit::MatchPeer::RegisterPrefabs();
    auto* match = a.c.In(0, [&] { return a.c.Runner(0)->Spawn(std::string("testkit/Match")); });
    ASSERT_NE(match, nullptr);
    PlayerController* ape = a.Spawn(1, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    PlayerController* onOther = a.Copy(2, ape);
    PlayerController* onMaster = a.Copy(0, ape);
    int summaryStarts = 0;
    ape->OnSummaryStart.Add(engine::Unowned([&] { ++summaryStarts; }));

    // Peer 2 is neither the owner nor the master.
    a.c.In(2, [&] { onOther->RPC_WarpToSummaryScreen({5, 0, 5}, engine::Quaternion::identity, false, 0, 1, 0); });
    a.c.In(2, [&] { onOther->RPC_SetPlayerInputEnabled(false); });
    // The master, while the match is not on its way to the summary.
    a.c.In(0, [&] { onMaster->RPC_WarpToSummaryScreen({5, 0, 5}, engine::Quaternion::identity, false, 0, 1, 0); });
    a.c.In(0, [&] { onMaster->RPC_SetPlayerInputEnabled(false); });
    a.c.In(0, [&] { onMaster->RPC_SummaryStart(); });
    a.c.Step(5);
    EXPECT_EQ(ape->SummaryScreenType.Get(), PlayerController::SummaryScreenTypeEnum::None);
    EXPECT_EQ(summaryStarts, 0);
    for (const char* refusal : {"PlayerController.RPC_WarpToSummaryScreen: this peer may not send it",
                                "PlayerController.RPC_SetPlayerInputEnabled: this peer may not send it",
                                "RPC_WarpToSummaryScreen refused outside the summary",
                                "RPC_SetPlayerInputEnabled refused outside the summary",
                                "RPC_SummaryStart refused outside the summary"})
        EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, refusal)) << refusal;

    auto* machine = match->GetComponent<Orvane::Mission::GameStateMachine>();
    a.c.In(0, [&] { machine->Machine()->ForceActivateState<Orvane::Mission::SummaryStateTransitionBehaviour>(); });
    // The state is forced on the master, but the avatar's owner is peer 1, so the wait is for that
    // peer's copy of the match to reach the transition. The copy may not exist there yet, hence
    // the null checks.
    ASSERT_TRUE(a.c.StepUntil([&] {
        auto* seen = a.c.Runner(1)->FindObject(match->Id());
        auto* m = seen ? seen->GetComponent<Orvane::Mission::GameStateMachine>() : nullptr;
        return m && m->ActiveState() == m->SummaryTransitionState.Get();
    }));
    a.c.In(0, [&] { onMaster->RPC_SummaryStart(); });
    a.c.Step(3);
    EXPECT_EQ(summaryStarts, 1);

    using S = PlayerController::SummaryScreenTypeEnum;
    // The index picks among three defeat poses and wraps, so 3 gives the first again.
    const std::pair<int, S> poses[] = {{0, S::Defeat}, {1, S::Defeat_2}, {2, S::Defeat_Final}, {3, S::Defeat}};
    for (auto [ndx, pose] : poses) {
        a.c.In(0, [&] { onMaster->RPC_WarpToSummaryScreen({0, 2, -10}, engine::Quaternion::identity, false, ndx, 1.5f, 0.5f); });
        a.c.Step(3);
        EXPECT_EQ(ape->SummaryScreenType.Get(), pose) << ndx;
    }
    EXPECT_LT(ape->Env->Gravity.magnitude(), 1e-3f) << "no gravity while floating";
    engine::Vector3 posed = ape->transform()->position();
    a.c.Step(30);
    // The drift keeps the float speed along a direction from inside the unit sphere.
    float drift = ape->CharacterMotor->Data().DynamicVelocity.magnitude();
    EXPECT_GT(drift, 0.0f);
    // The direction may be shorter than one, so 1.5 is an upper limit for the speed and not its
    // exact value.
    EXPECT_LE(drift, 1.5f + 1e-4f);
    EXPECT_GT(engine::Vector3::Distance(posed, ape->transform()->position()), 0.0f);
    EXPECT_FLOAT_EQ(ape->FloatRotationVelocity(), 0.5f);

    // Starts as true so that a false afterwards can come only from the event having fired on the
    // owner.
    bool enabled = true;
    ape->PlayerInputEnabledChanged.Add(engine::Unowned([&](bool on) { enabled = on; }));
    a.c.In(0, [&] { onMaster->RPC_SetPlayerInputEnabled(false); });
    a.c.Step(3);
    EXPECT_FALSE(enabled);
}

// A defeat pose begins where the ape stood, on the floor: the float bounces when it meets
// something on its way, not on every tick against the floor under its feet.
TEST(ApeController, ADefeatFloatFromTheFloorBouncesOnlyOffWhatItMeets) {
    ApeArena a(1);
    testkit::MatchPeer::RegisterPrefabs();
    auto* match = a.c.In(0, [&] { return a.c.Runner(0)->Spawn(std::string("testkit/Match")); });
    ASSERT_NE(match, nullptr);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    auto* machine = match->GetComponent<Orvane::Mission::GameStateMachine>();
    a.c.In(0, [&] { machine->Machine()->ForceActivateState<Orvane::Mission::SummaryStateTransitionBehaviour>(); });
    ASSERT_TRUE(a.c.StepUntil([&] { return machine->ActiveState() == machine->SummaryTransitionState.Get(); }));
    // Clears the lines written while landing and changing state, so the counts below cover just
    // the float.
    a.c.log.Clear();
    a.c.In(0, [&] { ape->RPC_WarpToSummaryScreen({0, 0, -10}, engine::Quaternion::identity, false, 0, 0.3f, 0.5f); });
    a.c.Step(2);
    const engine::Vector3 posed = ape->transform()->position();
    a.c.Step(118);
    ASSERT_GE(static_cast<int>(ape->SummaryScreenType.Get()), static_cast<int>(PlayerController::SummaryScreenTypeEnum::Defeat));
    int bounces = 0, slowed = 0;
    for (const std::string& line : a.c.log.Messages(engine::LogType::Log)) {
        // A search from position 0 that finds the text at 0 means the line starts with it; the
        // comparison adds 1 or 0. The slow-down line is matched whole.
        bounces += line.rfind("Bounced off object: ", 0) == 0;
        slowed += line == "Slowed";
    }
    // Two seconds at 0.3 m/s over an open floor: the floor once at most, a slow-down or two;
    // and it drifts off instead of shaking on the spot or grinding along the floor.
    EXPECT_LE(bounces, 2);
    EXPECT_LE(slowed, 2);
    // At 0.3 a second, 118 frames cover at most about 0.59. The lower limit of 0.25 leaves room
    // for a short direction or a slow-down, yet rules out shaking on the spot.
    EXPECT_GT(engine::Vector3::Distance(posed, ape->transform()->position()), 0.25f);
    EXPECT_GT(ape->transform()->position().y, posed.y) << "off the floor";
}

// Looks are (pitch, yaw) in degrees, with positive pitch looking down. Input x turns the yaw and
// input y lowers the pitch, so 70 with an input of -20 would reach 90 and stops at 75.
TEST(ApeCamera, TheLookClampsThePitchWrapsTheYawAndScalesAGamepadByTheFrame) {
    struct Case {
        engine::Vector2 look, input;
        bool gamepad;
        float dt;
        engine::Vector2 expected;
    };
    const Case cases[] = {
        {{0, 179}, {3, 0}, false, 0.016f, {0, -178}},       // yaw wraps by whole turns
        {{70, 0}, {0, -20}, false, 0.016f, {75, 0}},        // looking down stops at 75
        {{-45, 0}, {0, 20}, false, 0.016f, {-50, 0}},       // looking up stops at -50
        {{0, 0}, {10, 0}, true, 0.5f, {0, 5}},              // a gamepad turns per second
        {{10, 20}, {0.005f, 0.002f}, false, 0.016f, {10.005f, 20.002f}}, // below 0.01 the value is taken as it is
    };
    for (const auto& c : cases) {
        // Both limits are passed as positive sizes, 75 down and 50 up, so the pitch stays between
        // -50 and 75.
        engine::Vector2 got = PlayerController::NextLook(c.look, c.input, c.gamepad, c.dt, 75, 50);
        // The tolerance is tight enough for the tiny-input case, where x is added to pitch and y
        // to yaw unchanged: 10 + 0.005 and 20 + 0.002. Swapped axes would miss by more than 0.002.
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
    }
}

TEST(ApeCarry, AnApePicksUpAnotherEveryPeerSeesTheCarryAndOnlyTheCarrierThrowsItOff) {
    ApeArena a(3);
    PlayerController* carrier = a.Spawn(0, {0, 0, -10});
    PlayerController* carried = a.Spawn(1, {1.5f, 0, -10});
    a.Spawn(2, {-3, 0, -10});
    ASSERT_TRUE(carrier && carried);
    a.c.Step(10);
    PlayerController* carriedOnCarrier = a.Copy(0, carried);
    PlayerController* carriedOnThird = a.Copy(2, carried);
    ASSERT_TRUE(carriedOnCarrier && carriedOnThird);
    EXPECT_TRUE(a.c.In(1, [&] { return carried->CanBeCarried(); }));

    // The pick-up starts on the carrier's peer, against that peer's copy of the other ape; the
    // steps then let the owner's answer reach all three peers.
    a.c.In(0, [&] { carriedOnCarrier->Interact(carrier); });
    a.c.Step(10);
    // What the hands hold is the carrier peer's own copy, so comparing with the owner's instance
    // would fail.
    EXPECT_EQ(carrier->InteractController()->HeldPlayer(), carriedOnCarrier);
    for (int peer = 0; peer < 3; ++peer) {
        PlayerController* view = peer == 1 ? carried : peer == 0 ? carriedOnCarrier : carriedOnThird;
        EXPECT_TRUE(view->IsBeingCarried()) << peer;
    }
    EXPECT_EQ(carried->carryingPlayerRef.Get(), a.c.Runner(0)->LocalPlayer());
    EXPECT_LT(engine::Vector3::Distance(carried->transform()->position(),
                                        carrier->transform()->position() + engine::Vector3{0, 1.9f, 0}),
              0.3f)
        << "it rides on the carrier's back";
    EXPECT_FALSE(a.c.In(1, [&] { return carried->CanBeCarried(); })) << "already carried";

    // A third peer cannot throw it off.
    a.c.In(2, [&] { carriedOnThird->RPC_NotifyPlayerDropped(carried->PlayerRef.Get(), {0, 0, 0}, {0, 0, 1}, 5); });
    a.c.Step(5);
    EXPECT_TRUE(carried->IsBeingCarried());
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "RPC_NotifyPlayerDropped refused"));

    // The carrier throws it along +z.
    float z = carried->transform()->position().z;
    // Same action as the third peer's attempt, but from the carrier's own peer, which is accepted
    // and also empties the carrier's hands.
    a.c.In(0, [&] { carriedOnCarrier->Drop({0, 0, 1}, 20); });
    a.c.Step(20);
    EXPECT_FALSE(carried->IsBeingCarried());
    EXPECT_EQ(carrier->InteractController()->HeldPlayer(), nullptr);
    EXPECT_GT(carried->transform()->position().z, z + 0.2f) << "thrown forward off the back";
}

// The cases share one ape and run in order, each starting once the last stun has worn off, with
// the downing last because it does not wear off.
TEST(ApeController, AStunFromAnyPeerIsBoundedAndOnlyTheMasterDownsTheApe) {
    ApeArena a(3);
    PlayerController* ape = a.Spawn(1, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(10);
    using Stun = PlayerController::StunTypeEnum;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto finite = [](engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    struct Case {
        const char* what;
        int peer; // 2 is neither the owner nor the master, 0 is the master
        float directionForce, upForce, stunTime;
        bool shouldDown;
        bool takesEffect, downed;
    };
    // In this order, as a downed ape stays down.
    const Case cases[] = {
        {"a NaN force is refused", 2, nan, 0, 1, false, false, false},
        {"an endless stun is cut to the longest", 2, 0, 1, 1e30f, false, true, false},
        {"a huge force is cut to the strongest", 2, 1e9f, 1e9f, 0.1f, false, true, false},
        {"a plain peer's down only stuns", 2, 0, 1, 0.2f, true, true, false},
        {"the master downs", 0, 0, 1, 0.1f, true, true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // This wait also checks the longest stun: after the 1e30 case the ape must be free again
        // within 1200 frames, 20 s, or the next case fails here.
        ASSERT_TRUE(a.c.StepUntil([&] { return !ape->IsStunned(); }, 60 * 20));
        // One unit behind the ape, so the push has a clear direction, +z.
        engine::Vector3 src = ape->transform()->position() + engine::Vector3{0, 0, -1};
        a.c.In(tc.peer, [&] {
            a.Copy(tc.peer, ape)->Rpc_ApplyImpulseStun(src, tc.directionForce, tc.upForce, tc.stunTime, tc.shouldDown,
                                                       Stun::Standard, 0);
        });
        if (!tc.takesEffect) {
            // Waits for the warning, which proves the call arrived and was turned down; checking
            // at once could pass merely because it was still on its way.
            ASSERT_TRUE(a.c.StepUntil([&] {
                return a.c.log.Contains(engine::LogType::Warning, "Rpc_ApplyImpulseStun: an argument is not finite");
            }));
            EXPECT_FALSE(ape->IsStunned());
        } else {
            ASSERT_TRUE(a.c.StepUntil([&] { return ape->IsStunned() || ape->IsDowned(); }));
            // The directional and upward forces are each limited, so together they cannot exceed
            // twice that limit.
            EXPECT_LE(ape->CharacterMotor->Data().DynamicVelocity.magnitude(), 2 * PlayerController::kMaxImpulseStunForce);
        }
        EXPECT_EQ(ape->IsDowned(), tc.downed);
        // A NaN or infinity that slipped into the velocity would spread to the position and stay
        // there.
        EXPECT_TRUE(finite(ape->transform()->position()));
    }
    // Left by the fourth case, where a plain peer's request to down was reduced to a stun.
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "only the master client downs a player"));
}

// Distances decide the outcome: the carrier stands 1.5 from the carried ape, the far one 10.5 away
// on the other side.
TEST(ApeCarry, APickUpNeedsTheCarrierWithinReachAndAThrowStartsWithinItsReachWithABoundedForce) {
    ApeArena a(3);
    PlayerController* carrier = a.Spawn(0, {0, 0, -10});
    PlayerController* carried = a.Spawn(1, {1.5f, 0, -10});
    PlayerController* far = a.Spawn(2, {-9, 0, -10});
    ASSERT_TRUE(carrier && carried && far);
    a.c.Step(10);

    // An ape across the room names itself the carrier.
    a.c.In(2, [&] { a.Copy(2, carried)->Interact(far); });
    a.c.Step(10);
    EXPECT_FALSE(carried->IsBeingCarried());
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "Rpc_NotifyPlayerPickedUp refused from player [Player:3]: the "
                                                           "carrier is out of reach"));
    // Empties the far ape's hands on its own peer after the refused pick-up, so nothing of that
    // attempt lingers into the valid one.
    a.c.In(2, [&] { far->InteractController()->CleanStuckCarriedPlayer(); });

    a.c.In(0, [&] { a.Copy(0, carried)->Interact(carrier); });
    ASSERT_TRUE(a.c.StepUntil([&] { return carried->IsBeingCarried(); }));
    a.c.Step(5);

    // The carrier claims a throw from far away, as hard as a float goes.
    a.c.In(0, [&] { a.Copy(0, carried)->RPC_NotifyPlayerDropped(carried->PlayerRef.Get(), {100, 0, -10}, {0, 0, 1}, 3e38f); });
    // The throw is corrected, not refused: the carry ends, but from a point within reach and with
    // a limited force.
    ASSERT_TRUE(a.c.StepUntil([&] { return !carried->IsBeingCarried(); }));
    a.c.Step(2);
    EXPECT_LT(engine::Vector3::Distance(carried->transform()->position(), carrier->transform()->position()),
              PlayerController::kMaxCarryReach + 1);
    // The force in the call acts as a multiplier on the ape's own throw force, so the limit is
    // their product, with 1 to spare.
    EXPECT_LE(carried->CharacterMotor->Data().DynamicVelocity.magnitude(),
              carried->ThrowForce * PlayerController::kMaxThrowForceModifier + 1);
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Warning, "the throw's origin is out of the carrier's reach"));
}

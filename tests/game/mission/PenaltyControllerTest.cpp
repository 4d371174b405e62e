// Timed side effects on a player's controller held by the player's own client: buffed values,
// stacking and refreshing, expiry by ticks, the full list, and requests from other peers.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/player/PlayerPenaltyController.h"
#include "tests/game/mission/TaskTestKit.h"

#include <gtest/gtest.h>

using engine::LogType;
using engine::net::PlayerRef;
using Value = BasePenaltyController::BaseValueType;

namespace {

using tasktest::Sched;

// Peer `owner` spawns a controller and holds it; returns each peer's copy.
std::vector<PlayerPenaltyController*> Controllers(Sched& s, int owner) {
    engine::net::NetworkObject* object =
        s.In(owner, [&] { return s.c.Runner(owner)->Spawn(std::string("tasktest/Penalties")); });
    const engine::net::NetworkId id = s.In(owner, [&] { return object->Id(); });
    std::vector<PlayerPenaltyController*> out(static_cast<size_t>(s.c.Count()), nullptr);
    EXPECT_TRUE(s.c.StepUntil(
        [&] {
            for (int i = 0; i < s.c.Count(); ++i)
                out[static_cast<size_t>(i)] = s.In(i, [&]() -> PlayerPenaltyController* {
                    auto* o = s.c.Runner(i)->FindObject(id);
                    return o ? o->GetComponent<PlayerPenaltyController>() : nullptr;
                });
            return std::all_of(out.begin(), out.end(), [](auto* p) { return p != nullptr; });
        },
        120));
    return out;
}

class Listener : public engine::Behaviour, public IAddedPenaltyEffectListener {
public:
    std::vector<std::uint32_t> replies;
    bool OnAddedPenaltyEffect(std::uint32_t uid, std::int32_t) override {
        replies.push_back(uid);
        return true;
    }
};

// A listener object in peer `i`'s world.
Listener* MakeListener(Sched& s, int i) {
    return s.In(i, [] { return engine::GameObject::Create("Listener")->AddComponent<Listener>(); });
}

// Peer `holder` holds a station whose live task names "Fast" among its failures.
void HoldAStationNamingFast(Sched& s, int holder) {
    TestStation* station = s.HeldStation(holder);
    // Every peer's copy of the configuration names it: the controller's holder decides.
    for (int i = 0; i < s.c.Count(); ++i)
        s.In(i, [&] { s.Config(i, "Mission")->FailureSideEffects.emplace_back(s.Effect(i, "Fast")); });
    s.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> one{station};
        EXPECT_TRUE(s.Tasks(0)->CreateNewTask(s.Config(0, "Mission"), 300, one).IsValid());
    });
    s.c.Step(3);
}

TEST(PenaltyController, BuffedValuesFollowTheActiveEffectsByTheirKind) {
    Sched s(1);
    auto* p = Controllers(s, 0)[0];
    struct Case {
        std::vector<const char*> effects;
        Value type;
        float expected;
    } cases[] = {
        {{}, Value::Movement, 10},
        {{"Fast"}, Value::Movement, 15},
        {{"Fast", "Fast"}, Value::Movement, 15},   // the larger of 0.25 and 0.5 is kept
        {{"Faster", "Fastest"}, Value::Movement, 70}, // multiply becomes 2, then 6
        {{"Slow"}, Value::Movement, 7.5f},
        {{"Push", "Slower"}, Value::Movement, 7},
        {{"Air"}, Value::Movement, 10},            // another value's buff
        {{"Air"}, Value::OxygenRegulator, 15},
        {{"Brake"}, Value::Movement, 10},          // a negative first multiply leaves it at 0
        {{"Once", "Once"}, Value::Movement, 15},   // one effect, refreshed
    };
    for (const Case& c : cases) {
        std::string label;
        for (const char* e : c.effects) label += std::string(e) + " ";
        SCOPED_TRACE(label);
        s.In(0, [&] {
            p->ActiveEffects.Clear();
            for (const char* e : c.effects) p->AddTaskPenalty(s.Effect(0, e));
            EXPECT_NEAR(p->GetBuffedValue(c.type, 10), c.expected, 1e-4f);
        });
    }
    s.In(0, [&] {
        p->ActiveEffects.Clear();
        p->AddTaskPenalty(s.Effect(0, "Lockout"));
        EXPECT_TRUE(p->HasPenaltyEffectOfType<LockoutTaskSideEffectSo>());
        EXPECT_FALSE(p->HasPenaltyEffectOfType<InteractableTaskSideEffectSo>()) << "the exact class only";
        EXPECT_FALSE(p->IsSpeedEffectActive());
        p->AddTaskPenalty(s.Effect(0, "Slow"));
        EXPECT_FALSE(p->IsSpeedEffectActive()) << "a sickness slow-down is not a speed effect";
        EXPECT_TRUE(p->IsTemporarySicknessEffectActive());
        p->AddTaskPenalty(s.Effect(0, "Fast"));
        EXPECT_TRUE(p->IsSpeedEffectActive());
    });
}

TEST(PenaltyController, StackingRefreshingAndExpiryByTicks) {
    Sched s(1);
    auto* p = Controllers(s, 0)[0];
    s.In(0, [&] {
        auto a = p->AddTaskPenalty(s.Effect(0, "Fast"));
        auto b = p->AddTaskPenalty(s.Effect(0, "Fast"));
        EXPECT_EQ(a.UID, 1u);
        EXPECT_EQ(b.UID, 2u) << "a stackable effect is new each time";
        p->RemoveTaskPenalty(a.UID);
        EXPECT_FALSE(p->HasTaskPenalty(a.UID));
        EXPECT_TRUE(p->HasTaskPenalty(b.UID));
        p->ActiveEffects.Clear();
        p->AddTaskPenalty(s.Effect(0, "Once"));
    });
    s.c.Step(60 * 4);
    s.In(0, [&] {
        const std::uint32_t uidBefore = p->CurrentUID;
        auto again = p->AddTaskPenalty(s.Effect(0, "Once"));
        EXPECT_EQ(p->ActiveEffects.Count(), 1);
        EXPECT_EQ(again.UID, 3u) << "refreshed, same id";
        EXPECT_FLOAT_EQ(p->ActiveEffects[0].Duration, 10) << "replaced, not added to";
        EXPECT_EQ(p->CurrentUID.Get(), uidBefore);
        p->ActiveEffects.Clear();
        p->AddTaskPenalty(s.Effect(0, "Blip")); // 0.05 s
        p->AddTaskPenalty(s.Effect(0, "Faster")); // no duration: stays
    });
    s.c.Step();
    const float first = s.In(0, [&] { return p->ActiveEffects[0].Duration; });
    EXPECT_NEAR(first, 0.05f - 1.0f / 60, 1e-4f);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return p->ActiveEffects.Count(); }) == 1; }, 10));
    s.In(0, [&] {
        EXPECT_FALSE(p->HasPenalty(s.Effect(0, "Blip"))) << "gone on its third tick";
        EXPECT_TRUE(p->HasPenalty(s.Effect(0, "Faster")));
    });
    s.c.Step(120);
    EXPECT_EQ(s.In(0, [&] { return p->ActiveEffects.Count(); }), 1);
}

TEST(PenaltyController, RequestsFromOtherPeersAreCheckedAndAFullListAnswersAnInvalidEffect) {
    Sched s(3);
    auto copies = Controllers(s, 1); // the client at 1 holds it
    HoldAStationNamingFast(s, 2);
    const PlayerRef holder = s.Player(1);
    Listener* asker = MakeListener(s, 2);
    const std::int32_t fast = 0, slow = 3; // places in the manifest's side effects
    s.In(2, [&] { copies[2]->RequestAddTaskPenalty(holder, fast, asker); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !asker->replies.empty(); }, 60));
    const std::uint32_t uid = asker->replies[0];
    EXPECT_NE(uid, 0u);
    EXPECT_TRUE(s.In(1, [&] { return copies[1]->HasTaskPenalty(uid); }));
    EXPECT_TRUE(s.In(2, [&] { return copies[2]->AddedPenaltyEffectListeners().empty(); })) << "the listener took its reply";

    struct Case {
        int sender;
        bool removes;
    } removals[] = {{0, true}, {2, true}};
    // The master may remove anything; the asker its own effect. Another player may not.
    std::uint32_t other = 0;
    s.In(1, [&] { other = copies[1]->AddTaskPenalty(s.Effect(1, "Slow")).UID; });
    s.In(2, [&] { copies[2]->RequestRemoveTaskPenalty(holder, other); });
    s.c.Step(5);
    EXPECT_TRUE(s.In(1, [&] { return copies[1]->HasTaskPenalty(other); }));
    EXPECT_TRUE(s.c.log.Contains(LogType::Warning, "Rpc_RequestRemoveTaskPenalty refused"));
    for (const Case& c : removals) {
        std::uint32_t target = c.sender == 0 ? other : uid;
        s.In(c.sender, [&] { copies[static_cast<size_t>(c.sender)]->RequestRemoveTaskPenalty(holder, target); });
        s.c.Step(5);
        EXPECT_EQ(s.In(1, [&] { return copies[1]->HasTaskPenalty(target); }), !c.removes) << c.sender;
    }

    // An index that names no side effect, or one no station of the sender names, adds nothing
    // and is answered with the invalid effect; a peer naming itself without authority sends nothing.
    Listener* refused = MakeListener(s, 2);
    s.In(2, [&] { copies[2]->RequestAddTaskPenalty(holder, 500, nullptr); });
    s.In(2, [&] { copies[2]->RequestAddTaskPenalty(holder, slow, refused); });
    s.In(2, [&] { copies[2]->RequestAddTaskPenalty(s.c.Runner(2)->LocalPlayer(), fast, nullptr); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !refused->replies.empty(); }, 60));
    EXPECT_EQ(refused->replies, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(s.In(1, [&] { return copies[1]->ActiveEffects.Count(); }), 0);
    EXPECT_TRUE(s.c.log.Contains(LogType::Warning, "Rpc_RequestAddTaskPenalty refused: no side effect at index 500"));
    EXPECT_TRUE(s.c.log.Contains(LogType::Warning, "holds no station of a live task that names Slow"));

    // With 64 effects a request is answered with the invalid effect and spends no id.
    const std::uint32_t next = s.In(1, [&] {
        for (int k = 0; k < BasePenaltyController::MaxEffects; ++k) copies[1]->AddTaskPenalty(s.Effect(1, "Faster"));
        return copies[1]->CurrentUID.Get();
    });
    Listener* late = MakeListener(s, 2);
    s.In(2, [&] { copies[2]->RequestAddTaskPenalty(holder, fast, late); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !late->replies.empty(); }, 60));
    EXPECT_EQ(late->replies[0], 0u);
    EXPECT_EQ(s.In(1, [&] { return copies[1]->CurrentUID.Get(); }), next);
    EXPECT_EQ(s.In(1, [&] { return copies[1]->ActiveEffects.Count(); }), BasePenaltyController::MaxEffects);
}

TEST(PenaltyController, ARepliesGoesToItsOwnRequestAndUnansweredOnesExpire) {
    Sched s(2);
    auto copies = Controllers(s, 1);
    const PlayerRef holder = s.Player(1), master = s.Player(0);
    const std::int32_t fast = 0;
    // A request that is never sent (the master names itself, without the authority) waits;
    // the next one for the same effect gets its own reply.
    Listener* dropped = MakeListener(s, 0);
    Listener* answered = MakeListener(s, 0);
    s.In(0, [&] { copies[0]->RequestAddTaskPenalty(master, fast, dropped); });
    s.In(0, [&] { copies[0]->RequestAddTaskPenalty(holder, fast, answered); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !answered->replies.empty(); }, 60));
    EXPECT_NE(answered->replies[0], 0u);
    EXPECT_TRUE(dropped->replies.empty()) << "a reply to another request is not taken";

    // A reply that answers no waiting request (forged or late) reaches nobody.
    s.In(1, [&] { copies[1]->Rpc_AddedTaskPenalty(master, 77u, fast, 9999u); });
    s.c.Step(5);
    EXPECT_TRUE(dropped->replies.empty());

    // Unanswered, the request expires and its listener hears that nothing came.
    ASSERT_TRUE(s.c.StepUntil([&] { return !dropped->replies.empty(); },
                              static_cast<int>(60 * (BasePenaltyController::kReplyWait + 2))));
    EXPECT_EQ(dropped->replies, std::vector<std::uint32_t>{0u});
    EXPECT_TRUE(s.In(0, [&] { return copies[0]->AddedPenaltyEffectListeners().empty(); }));

    // A listener gone before its reply is never called (the sanitizer would see it) and its
    // entry goes.
    Listener* gone = MakeListener(s, 0);
    s.In(0, [&] {
        copies[0]->RequestAddTaskPenalty(holder, fast, gone);
        engine::Object::DestroyImmediate(gone->gameObject());
    });
    const std::uint32_t effectsBefore = static_cast<std::uint32_t>(s.In(1, [&] { return copies[1]->ActiveEffects.Count(); }));
    ASSERT_TRUE(s.c.StepUntil([&] { return static_cast<std::uint32_t>(s.In(1, [&] { return copies[1]->ActiveEffects.Count(); })) > effectsBefore; }, 60));
    s.c.Step(5);
    EXPECT_TRUE(s.In(0, [&] { return copies[0]->AddedPenaltyEffectListeners().empty(); }));
}

} // namespace

// Rewards flying to their counters: the sprites' shares, the level curve, the group slots
// taken in turn, and which counter of a type receives a burst.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/tweens/TweenManager.h"
#include "game/frontend/RewardFlyTo.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;
using namespace Orvane::Frontend::UIDoober;
using KestrumGames::Atoms::FloatAtomVariable;
using KestrumGames::Atoms::IntAtomVariable;
using Type = UIDooberManager::DooberType;
using Curve = UIDooberManager::DooberLevelCurve;

// Runs bursts through real frames: Manager builds groups of hidden sprites, Target builds a
// counter bound to a variable, and a tween manager lives in the world. SpawnDoobers picks the
// counter and a group, each landing sprite adds its share to the variable and calls the impact
// callback, and the final callback follows the last one. The lambdas capture test locals by
// reference, so those locals must outlive the burst. The level curve is tested on the counter
// alone, without sprites.
class RewardFlyTo : public testkit::WorldFixture {
protected:
    RewardFlyTo() {
        engine::GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
        amount = engine::Asset::CreateInstance<IntAtomVariable>();
    }

    // A manager whose Cash config has `groups` groups of `sprites` sprites each.
    UIDooberManager* Manager(int groups, int sprites) {
        auto* go = engine::GameObject::Create("Doobers");
        // The manager wakes only once its Cash config is in place, with all groups and sprites
        // already built.
        go->SetActive(false);
        auto* manager = go->AddComponent<UIDooberManager>();
        UIDooberManager::DooberConfig config;
        for (int g = 0; g < groups; ++g) {
            auto* groupObject = engine::GameObject::Create("Group" + std::to_string(g));
            // Groups hang below the manager's object, so destroying that object removes the
            // sprites with it.
            groupObject->transform()->SetParent(go->transform());
            auto* group = groupObject->AddComponent<UIDooberControllerGroup>();
            for (int s = 0; s < sprites; ++s) {
                auto* sprite = engine::ui::RectTransform::Create("Sprite", engine::ui::RectTransform::Of(groupObject));
                // Sprites rest hidden; a burst shows them and hides them again when they are done.
                sprite->gameObject()->SetActive(false);
                group->Controllers.emplace_back(sprite->gameObject()->AddComponent<UIDooberController>());
            }
            config.ControllerGroups.emplace_back(group);
        }
        manager->DooberLists.Set(Type::Cash, config);
        go->SetActive(true);
        return manager;
    }

    UIDooberTarget* Target(IntAtomVariable* variable, engine::Vector3 at = {300, 200, 0}) {
        auto* go = engine::GameObject::Create("Counter");
        // Enabling is what makes a counter a receiver for its type, so the type and the variable
        // have to be set before that.
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* target = go->AddComponent<UIDooberTarget>();
        target->DooberType = Type::Cash;
        target->Variable = variable;
        go->SetActive(true);
        return target;
    }

    // Frames until the burst's final callback has run.
    void FlyUntil(const bool& finished) {
        // The flag is passed by reference so that the loop sees the callback change it. The limit
        // is 400 frames of 0.02 s, or 8 seconds, so a burst that never ends fails the test instead
        // of hanging it.
        for (int i = 0; i < 400 && !finished; ++i) Frame(0.02f);
        // A failed ASSERT leaves this helper but not the calling test, whose later checks still
        // run.
        ASSERT_TRUE(finished) << "the burst ended";
    }

    IntAtomVariable* amount = nullptr;
};

TEST_F(RewardFlyTo, EachSpriteCarriesItsShareAndTheFirstTheRemainder) {
    struct Case {
        int value, sprites;
        std::vector<int> shares;
    };
    // The share is the whole-number quotient and the first sprite adds the remainder: 7 over 5 is
    // 1 each with 2 left, so 3, 1, 1, 1, 1. With fewer units than sprites, as in 3 over 10, just
    // three sprites fly with 1 each, so no share is 0.
    const Case cases[] = {
        {7, 5, {3, 1, 1, 1, 1}},
        {3, 10, {1, 1, 1}},
        {10, 4, {4, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        auto* manager = Manager(1, c.sprites);
        auto* counter = engine::Asset::CreateInstance<IntAtomVariable>();
        auto* target = Target(counter);
        int first = 0, last = 0;
        target->OnFirstImpact.AddListener(engine::Unowned([&] { ++first; }));
        target->OnLastImpact.AddListener(engine::Unowned([&] { ++last; }));
        std::vector<int> shares;
        bool finished = false;
        auto burst = manager->SpawnDoobers({0, 0}, Type::Cash, c.value, engine::Unowned([&](int s) { shares.push_back(s); }),
                                           engine::Unowned([&] { finished = true; }));
        ASSERT_NE(burst, nullptr);
        FlyUntil(finished);
        EXPECT_EQ(shares, c.shares) << c.value << " over " << c.sprites;
        EXPECT_EQ(counter->Value(), c.value);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 1);
        // What was announced for the counter must be fully paid out by the end; anything left here
        // would be an amount that never reached the variable.
        EXPECT_EQ(target->PendingIncrement(), 0);
        // Manager and counter go before the next case, so that its burst has just its own counter
        // to fly to.
        engine::Object::DestroyImmediate(manager->gameObject());
        engine::Object::DestroyImmediate(target->gameObject());
    }
}

TEST_F(RewardFlyTo, SpritesLandOnTheCounterAndRestHidden) {
    auto* manager = Manager(1, 3);
    Target(amount, {120, -40, 0});
    std::vector<engine::Vector3> landed;
    auto* group = manager->DooberLists.At(Type::Cash).ControllerGroups[0].Get();
    bool finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, 3, engine::Unowned([&](int) {
                              // Runs at each impact, while the landing sprite is still shown. The
                              // first entry is therefore the first visible sprite at the moment of
                              // the first impact, and it has to lie on the counter.
                              for (auto& c : group->Controllers)
                                  if (c.Get()->gameObject()->activeSelf()) landed.push_back(c.Get()->transform()->position());
                          }),
                          engine::Unowned([&] { finished = true; }));
    // No frame has run yet, so showing the sprites has to happen inside SpawnDoobers.
    EXPECT_TRUE(group->Controllers[0].Get()->gameObject()->activeSelf()) << "the sprites show at once";
    FlyUntil(finished);
    ASSERT_FALSE(landed.empty());
    EXPECT_NEAR(landed.front().x, 120, 0.01f);
    EXPECT_NEAR(landed.front().y, -40, 0.01f);
    for (auto& c : group->Controllers) EXPECT_FALSE(c.Get()->gameObject()->activeSelf()) << "every sprite went back";
}

TEST_F(RewardFlyTo, TheLevelCurveCarriesOverLevelsAndWrapsAtTheTop) {
    struct Case {
        int level, xp, award;
        int endXp, endLevel, toNext;
        float fill;
        int levelUps;
    };
    // Crossing two levels in one award still raises a single level-up event. The fill ends at 1
    // after a level-up, not at 5/30, while without one it is the plain share, 4/10 = 0.4. At the
    // top the level stays 3 and the event is raised all the same.
    const Case cases[] = {
        {1, 5, 30, 5, 3, 30, 1.0f, 1},   // 35 -> level 2 with 25 -> level 3 with 5
        {1, 0, 4, 4, 1, 10, 0.4f, 0},    // no level gained
        {3, 20, 45, 5, 3, 30, 1.0f, 1},  // at the top: 65 wraps by 30 twice
        {2, 0, 20, 0, 3, 30, 1.0f, 1},   // exactly enough
    };
    Curve curve;
    curve.MinLevel = 1;
    curve.MaxLevel = 3;
    // The entries count from MinLevel: level 1 needs 10 and level 2 needs 20. Level 3 is the top
    // and takes its 30 from EndXP.
    curve.RequiredXP = {10, 20};
    curve.EndXP = 30;
    for (const auto& c : cases) {
        auto* xp = engine::Asset::CreateInstance<IntAtomVariable>();
        auto* level = engine::Asset::CreateInstance<IntAtomVariable>();
        auto* toNext = engine::Asset::CreateInstance<IntAtomVariable>();
        auto* next = engine::Asset::CreateInstance<IntAtomVariable>();
        auto* fill = engine::Asset::CreateInstance<FloatAtomVariable>();
        xp->SetValue(c.xp);
        level->SetValue(c.level);
        auto* target = Target(xp);
        target->LevelVariable = level;
        target->ToNextLevelVariable = toNext;
        target->NextLevelVariable = next;
        target->FillVariable = fill;
        int levelUps = 0;
        target->OnLevelUp.AddListener(engine::Unowned([&] { ++levelUps; }));
        // Drives the counter directly: StartSequence announces the award together with the curve,
        // then IncrementValue delivers all of it in one step, as a burst with a single sprite
        // would.
        target->StartSequence(c.award, curve);
        target->IncrementValue(c.award);
        EXPECT_EQ(xp->Value(), c.endXp) << c.level << "/" << c.xp << " + " << c.award;
        EXPECT_EQ(level->Value(), c.endLevel);
        EXPECT_EQ(toNext->Value(), c.toNext);
        // This is plainly the level plus one, even at the top, where it reads 4 although MaxLevel
        // is 3.
        EXPECT_EQ(next->Value(), c.endLevel + 1);
        EXPECT_FLOAT_EQ(fill->Value(), c.fill);
        EXPECT_EQ(levelUps, c.levelUps);
        engine::Object::DestroyImmediate(target->gameObject());
    }
}

TEST_F(RewardFlyTo, ACurveShorterThanItsLevelsUsesTheEndAmount) {
    Curve curve;
    curve.MinLevel = 1;
    curve.MaxLevel = 5;
    curve.RequiredXP = {10};
    curve.EndXP = 50;
    // A level below MinLevel needs nothing. Level 1 reads the first entry, and from level 2 on the
    // index lies past the one-entry list, so EndXP is used.
    EXPECT_EQ(curve.GetXPToNextLevel(0), 0);
    EXPECT_EQ(curve.GetXPToNextLevel(1), 10);
    EXPECT_EQ(curve.GetXPToNextLevel(2), 50) << "past the list";
    EXPECT_EQ(curve.GetXPToNextLevel(5), 50);
}

TEST_F(RewardFlyTo, ABurstIntoABusySlotFinishesTheOlderOneFirst) {
    // With one group there is no other slot to move on to, so the second burst must take the one
    // still in flight.
    auto* manager = Manager(1, 3);
    Target(amount);
    std::vector<std::string> order;
    manager->SpawnDoobers({0, 0}, Type::Cash, 3, engine::Unowned([&](int) { order.push_back("impact"); }),
                          engine::Unowned([&] { order.push_back("first done"); }));
    // Long enough to start the flight but too short for a landing, so the first burst is still
    // busy.
    Frame(0.05f);
    bool finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, 6, {}, engine::Unowned([&] {
                              order.push_back("second done");
                              finished = true;
                          }));
    // Three units over three sprites give three impacts, and the final callback makes four
    // entries. No frame runs between the second spawn and this check, so the older burst was
    // completed inside that call. The ASSERT also guards the index 3 used below.
    ASSERT_GE(order.size(), 4u) << "the older burst delivered everything at once";
    EXPECT_EQ(order[3], "first done");
    EXPECT_EQ(amount->Value(), 3);
    FlyUntil(finished);
    EXPECT_EQ(amount->Value(), 9);
}

TEST_F(RewardFlyTo, TheCounterEnabledLastReceivesAndNothingFliesWithoutOne) {
    auto* manager = Manager(2, 2);
    EXPECT_EQ(manager->SpawnDoobers({0, 0}, Type::Cash, 5), nullptr) << "no counter yet";
    auto* otherAmount = engine::Asset::CreateInstance<IntAtomVariable>();
    Target(amount);
    auto* later = Target(otherAmount);
    bool finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, 5, {}, engine::Unowned([&] { finished = true; }));
    FlyUntil(finished);
    EXPECT_EQ(otherAmount->Value(), 5);
    // Disabling the later counter takes it out of the running, and the next burst goes to the
    // earlier one, which is still enabled.
    later->gameObject()->SetActive(false);
    finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, 4, {}, engine::Unowned([&] { finished = true; }));
    FlyUntil(finished);
    EXPECT_EQ(amount->Value(), 4);
    // Manager fills in a config for Cash alone, so this type has no sprites to send.
    EXPECT_EQ(manager->SpawnDoobers({0, 0}, Type::Order, 4), nullptr) << "no config for the type";

    // Nothing to fly: what is pending arrives at once, without the impact events.
    int firstImpacts = 0;
    // Enabled last, so this counter is the receiver. It shares its variable with the first one,
    // which is why the value to keep is the 4 delivered before.
    auto* target = Target(amount);
    target->OnFirstImpact.AddListener(engine::Unowned([&] { ++firstImpacts; }));
    finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, -3, {}, engine::Unowned([&] { finished = true; }));
    // Checked without running a frame: the final callback must come from within SpawnDoobers, or a
    // caller waiting for it would be left hanging.
    EXPECT_TRUE(finished) << "a negative amount ends at once";
    EXPECT_EQ(amount->Value(), 4);
    EXPECT_EQ(firstImpacts, 0);
}

TEST_F(RewardFlyTo, DestroyingTheCounterEndsTheBurstWithoutItsFinalCallback) {
    auto* manager = Manager(1, 3);
    auto* target = Target(amount);
    bool finished = false;
    manager->SpawnDoobers({0, 0}, Type::Cash, 3, {}, engine::Unowned([&] { finished = true; }));
    // Puts the burst in mid-flight, so the counter disappears while sprites are still on their way
    // to it.
    Frame(0.05f);
    engine::Object::Destroy(target->gameObject());
    // Two seconds of frames run with the target gone. The sprites' tweens must cope with that, and
    // the final callback must stay silent, so callers cannot count on it once a counter is
    // destroyed.
    Frames(100, 0.02f);
    EXPECT_FALSE(finished);
}

} // namespace

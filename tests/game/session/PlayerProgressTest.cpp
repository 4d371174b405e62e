// The progress system against a store whose loads finish when the test says so: what is
// kept, changed and saved while a load is slow or after it failed, and the amounts' limits.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "game/session/PlayerProgress.h"
#include "game/progression/PlayerLevelCurve.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using Orvane::Session::PlayerProgressData;
using Orvane::Session::PlayerProgressSystem;

namespace {

// Drives the progress system with a hand-operated store, so that a test decides when a load
// finishes or fails and can count the saves. ManualStore queues an open load per request and keeps
// each saved text, while saves complete at once. Tests start the system, make changes before or
// after completing the load, run frames past the cooldown of about a second, and inspect what was
// saved. The rule behind most of them is that nothing may be written until the stored record has
// been read. The final test checks the level curve, without a store.
class ManualStore final : public Orvane::Session::IProgressSnapshotStore {
public:
    engine::Task<std::string> LoadSnapshot(const std::string& slot) override {
        EXPECT_EQ(slot, "slot_1");
        // The source stays unfinished until the test calls SetResult or SetException on it. A
        // deque keeps references to its elements valid when more are added at the end, so a retry
        // does not disturb an earlier load.
        loads.emplace_back();
        return loads.back().Task();
    }
    engine::Task<> SaveSnapshot(const std::string& text, const std::string& slot) override {
        EXPECT_EQ(slot, "slot_1");
        saved.push_back(text);
        return engine::Task<>::CompletedTask();
    }
    // Needs at least one save, because back() on an empty vector is undefined; the tests assert
    // the count first. Text that does not parse fails the test and yields a default record, so the
    // remaining checks can still run.
    PlayerProgressData LastSaved() const {
        std::string why;
        auto d = PlayerProgressData::FromJson(saved.back(), why);
        EXPECT_TRUE(d) << why;
        return d.value_or(PlayerProgressData{});
    }
    std::deque<engine::TaskCompletionSource<std::string>> loads;
    std::vector<std::string> saved;
};

// The lifetime total equals the balance, as if nothing had been spent yet.
std::string Stored(int level, int xp, int research) {
    PlayerProgressData d;
    d.playername = "Zed";
    d.level = level;
    d.xp = xp;
    d.research = research;
    d.researchEarned = research;
    return d.ToJson();
}

class PlayerProgressTest : public testkit::WorldFixture {
protected:
    PlayerProgressTest() { engine::PlayerPrefs::UseInMemoryStore(); }
    // The object is inactive while the component is added, so the store is in place before the
    // component is enabled. Activating it starts the first load at once, without a frame. With the
    // object active from the beginning, the load could go out before the test's store was set.
    PlayerProgressSystem* Start() {
        auto* go = engine::GameObject::Create("PlayerProgressSystem");
        go->SetActive(false);
        auto* p = go->AddComponent<PlayerProgressSystem>();
        p->SetSnapshotStore(&store);
        go->SetActive(true);
        return p;
    }
    ManualStore store;
};

TEST_F(PlayerProgressTest, ChangesDuringASlowLoadAreAppliedOnTheStoredRecordAndNothingIsSavedBefore) {
    auto* progress = Start();
    ASSERT_EQ(store.loads.size(), 1u);
    EXPECT_EQ(progress->GetPlayerLevel(), 1) << "the stand-in while loading";
    progress->AddResearch(40);
    progress->SetPlayerXpAndLevel(2, 15);
    EXPECT_EQ(progress->GetPlayername(), "Player") << "no name list: the last resort";
    Frames(200); // far past the cooldown
    EXPECT_TRUE(store.saved.empty()) << "the defaults never go over the stored record";
    EXPECT_TRUE(progress->IsSavePending());

    // Changes made while waiting are replayed on what arrives. Amounts are added, 100 + 40 = 140
    // for both balance and lifetime total, whereas the level is set outright, so 2 replaces the
    // stored 5.
    store.loads.front().SetResult(Stored(5, 70, 100));
    Frame();
    EXPECT_TRUE(progress->HasTrustedRecord());
    EXPECT_EQ(progress->GetPlayerResearch(), 140);
    EXPECT_EQ(progress->GetPlayerLifetimeResearch(), 140);
    EXPECT_EQ(progress->GetPlayerLevel(), 2);
    EXPECT_EQ(progress->GetPlayername(), "Zed") << "a stored name wins over the fallback";
    Frames(60);
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.LastSaved().research, 140);
    EXPECT_EQ(store.LastSaved().playername, "Zed");
}

TEST_F(PlayerProgressTest, AFailedLoadIsRetriedBeforeAnySaveAndAQuitThenSavesNothing) {
    auto* progress = Start();
    store.loads.front().SetException(std::runtime_error("disk on fire"));
    Frame();
    EXPECT_FALSE(progress->HasTrustedRecord());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Failed to load player progress: "));
    progress->AddResearch(5);
    // Sixty frames are 1.2 s, enough for the cooldown to end. The save that falls due turns into a
    // second load, because the stored record is still unknown. When that load fails too, the next
    // one follows within another 60 frames.
    Frames(60);
    EXPECT_TRUE(store.saved.empty());
    ASSERT_EQ(store.loads.size(), 2u) << "the due save loads again first";
    store.loads.back().SetException(std::runtime_error("still on fire"));
    Frames(60);
    ASSERT_EQ(store.loads.size(), 3u);
    EXPECT_TRUE(store.saved.empty());

    // Disabling normally writes a pending change at once. Here that would replace a stored record
    // nobody has read, so the change is given up instead.
    progress->gameObject()->SetActive(false); // a quit with the record never loaded
    EXPECT_TRUE(store.saved.empty());
}

TEST_F(PlayerProgressTest, ARetriedLoadThatSucceedsKeepsTheChangesAndSavesThem) {
    auto* progress = Start();
    store.loads.front().SetException(std::runtime_error("offline"));
    Frame();
    progress->AddResearch(5);
    progress->UpdateEndlessDistance(900);
    Frames(60);
    ASSERT_EQ(store.loads.size(), 2u);
    store.loads.back().SetResult(Stored(3, 10, 20));
    // These frames cover both the arrival of the record and the save after it. The changes land on
    // top of it: 20 + 5 = 25 research, level 3 untouched, and 900 as the new longest distance.
    Frames(60);
    ASSERT_EQ(store.saved.size(), 1u);
    const auto saved = store.LastSaved();
    EXPECT_EQ(saved.level, 3);
    EXPECT_EQ(saved.research, 25);
    EXPECT_EQ(saved.longestEndlessDistance, 900);
}

TEST_F(PlayerProgressTest, ThreeChangesHalfASecondApartAreOneSaveOneCooldownAfterTheLast) {
    auto* progress = Start();
    // An empty text means nothing has been stored yet. The load still counts as successful, so
    // saving is allowed from here on.
    store.loads.front().SetResult("");
    Frame();
    // Changes fall at 0, 0.5 and 1.0 s and the loop ends at 1.5 s. A cooldown counted from the
    // first change would have saved by then. The 26 further frames reach 1.02 s after the last
    // change, and the one save holds all three. The 100 frames at the end show that it is not
    // repeated.
    for (int i = 0; i < 3; ++i) {
        progress->AddResearch(1);
        Frames(25);
    }
    EXPECT_TRUE(store.saved.empty());
    Frames(26);
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.LastSaved().research, 3);
    Frames(100);
    EXPECT_EQ(store.saved.size(), 1u);
}

TEST_F(PlayerProgressTest, AmountsStayWithinZeroAndTheLargestIntAndNegativeOnesAreRefused) {
    auto* progress = Start();
    store.loads.front().SetResult("");
    Frame();
    // A grant that hits the limit is still accepted and answers true; only the amount is cut.
    // Refused calls answer false and leave the balance as it was.
    EXPECT_TRUE(progress->AddResearch(2'000'000'000));
    EXPECT_TRUE(progress->AddResearch(2'000'000'000));
    EXPECT_EQ(progress->GetPlayerResearch(), 2147483647);
    EXPECT_EQ(progress->GetPlayerLifetimeResearch(), 2147483647);

    // The reset clears the lifetime total as well as the balance. That is why the refund below
    // gives back 10 and not the largest int.
    progress->ResetResearch();
    progress->AddResearch(10);
    EXPECT_FALSE(progress->AddResearch(-50)) << "a negative grant is no overflow";
    EXPECT_EQ(progress->GetPlayerResearch(), 10);
    EXPECT_FALSE(progress->SpendResearch(-5));
    EXPECT_FALSE(progress->SpendResearch(11));
    EXPECT_EQ(progress->GetPlayerResearch(), 10);
    EXPECT_TRUE(progress->SpendResearch(4));
    EXPECT_EQ(progress->GetPlayerResearch(), 6);
    EXPECT_TRUE(progress->CanAffordResearch(6));
    EXPECT_FALSE(progress->CanAffordResearch(7));

    // Refund: the balance becomes the lifetime total and every level is gone.
    auto research = progress->GetResearchProgress();
    research.engineSpeedPurchased = 2;
    research.kitchenUnlocked = true;
    progress->SetResearchProgress(research);
    // The balance is 6 after spending 4 of 10, and the refund raises it to the lifetime total of
    // 10. It does not add up the prices of the purchased levels.
    progress->RefundAllResearch();
    EXPECT_EQ(progress->GetPlayerResearch(), 10);
    EXPECT_EQ(progress->GetResearchProgress(), Orvane::Research::ResearchProgressData{});

    progress->UpdateEndlessDistance(500);
    progress->UpdateEndlessDistance(200);
    EXPECT_EQ(progress->GetEndlessDistanceTraveled(), 500);
    EXPECT_TRUE(progress->IsSavePending()) << "a shorter distance still schedules a save";
    progress->UpdateEndlessDistance(-1);
    EXPECT_EQ(progress->GetEndlessDistanceTraveled(), 2147483647);
}

// The name is settled when it is first asked for and then stored in the record, so a later change
// of the preference has no effect. The reset clears it, and with the preference deleted the list
// is next in line. One entry makes the random pick predictable.
TEST_F(PlayerProgressTest, TheNameComesFromThePreferenceThenTheListAndIsSaved) {
    auto* progress = Start();
    store.loads.front().SetResult("");
    Frame();
    engine::PlayerPrefs::SetString("nickname", "Koko");
    EXPECT_EQ(progress->GetPlayername(), "Koko");
    engine::PlayerPrefs::SetString("nickname", "Other");
    EXPECT_EQ(progress->GetPlayername(), "Koko") << "kept in the record from then on";
    Frames(60);
    ASSERT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(store.LastSaved().playername, "Koko");

    auto names = std::make_shared<Orvane::Progression::RandomMonkeyNameManifest>();
    names->monkeyNames = {"Bubbles"};
    progress->randomMonkeyNameManifest = names.get();
    progress->ResetPlayerProgress();
    engine::PlayerPrefs::DeleteKey("nickname");
    EXPECT_EQ(progress->GetPlayername(), "Bubbles");
}

// Games sharing a data folder, each given its own name on the command line: the given name
// wins over the saved one for the run and never replaces it in the record.
TEST_F(PlayerProgressTest, ANameGivenForTheRunWinsOverTheSavedOneAndIsNeverSaved) {
    struct Case {
        const char* name;
        std::string stored;        // the record the load brings
        const char* afterClearing; // the name once the run's name is cleared
    };
    const Case cases[] = {
        {"over a saved name", Stored(5, 70, 100), "Zed"},
        {"on a record without a name", PlayerProgressData{}.ToJson(), "Koko"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh store for each case makes front() the load of the system started below, not one
        // left over from the case before.
        store = ManualStore{};
        engine::PlayerPrefs::SetString("nickname", "Koko");
        auto* progress = Start();
        PlayerProgressSystem::SetNameForThisRun("Ana");
        store.loads.front().SetResult(k.stored);
        Frame();
        EXPECT_EQ(progress->GetPlayername(), "Ana");
        progress->AddResearch(1);
        Frames(60);
        ASSERT_FALSE(store.saved.empty());
        EXPECT_NE(store.LastSaved().playername, "Ana") << "the record keeps its own name";

        // The run's name is static and outlives the system, so it must be cleared here or it would
        // carry over into the next case and later tests. Clearing it also reveals what lies
        // beneath: the stored Zed, or the preference Koko where the record has no name.
        PlayerProgressSystem::SetNameForThisRun("");
        EXPECT_EQ(progress->GetPlayername(), k.afterClearing);
        // Destroy takes effect during a frame, so one is run before the next case replaces the
        // store this system points to.
        engine::Object::Destroy(progress->gameObject());
        Frame();
    }
}

TEST(PlayerLevelCurve, LooksUpLevelsRewardsAndTheMaximum) {
    engine::World world("curve");
    engine::World::Scope scope(world);
    Orvane::Progression::PlayerLevelCurve curve;
    // A curve without entries answers -1 as its maximum and an entry with 0 XP, so callers need no
    // check of their own before looking up a level.
    EXPECT_EQ(curve.GetMaxPlayerLevel(), -1);
    EXPECT_EQ(curve.GetInfoForLevel(3).XpToNext, 0);
    Orvane::Progression::PlayerLevelRewardSo hat, badge;
    // An entry is a level, the XP to the next one, and the rewards it unlocks. GetRewardsForLevel
    // answers for one level alone, while GetAllRewardsUnlockedAtLevel gathers from the start, so
    // level 3 yields both hat and badge. A reward in no entry answers level 0.
    curve.levelInfoManifest = {{1, 100, {}}, {2, 150, {&hat}}, {3, 200, {&badge}}};
    EXPECT_EQ(curve.GetMaxPlayerLevel(), 3);
    EXPECT_EQ(curve.GetInfoForLevel(2).XpToNext, 150);
    EXPECT_EQ(curve.GetInfoForLevel(40).Level, 3) << "beyond the curve: its last entry";
    EXPECT_EQ(curve.GetRewardsForLevel(2), std::vector<Orvane::Progression::PlayerLevelRewardSo*>{&hat});
    EXPECT_EQ(curve.GetAllRewardsUnlockedAtLevel(3), (std::vector<Orvane::Progression::PlayerLevelRewardSo*>{&hat, &badge}));
    EXPECT_EQ(curve.GetLevelRequiredForRewardUnlock(&badge), 3);
    Orvane::Progression::PlayerLevelRewardSo unlisted;
    EXPECT_EQ(curve.GetLevelRequiredForRewardUnlock(&unlisted), 0);
    world.Shutdown();
}

} // namespace

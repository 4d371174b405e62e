// The progress record in the cloud save's slot, against the local publisher service, and
// the placeholder cloud-save service of the start-up group.
#include "engine/core/Application.h"
#include "engine/text/DateTime.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/CredentialStore.h"
#include "framework/services/DynamicServiceRegistry.h"
#include "game/session/CloudSaveService.h"
#include "game/session/PlayerProgress.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"
#include "vellora/cloudsave/CloudSaveSystem.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/service/LocalPublisherService.h"
#include "vellora/user/VelloraUserManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using Orvane::Session::PlayerProgressData;
using Orvane::Session::PlayerProgressSystem;
using Vellora::CloudSave::CloudSaveSystem;

namespace {

// Exercises the player's progress record from its JSON text up to the cloud-save slot. The first
// tests need no world: they write and parse PlayerProgressData directly, including damaged text
// and an older layout. The fixture then runs a local publisher service with a CloudSaveSystem on
// top, and its tests change progress, pump frames until the slot holds the result, and read it
// back through a fresh system or another account. Game time advances with frames while the service
// answers in real time, so waits go through PumpUntil. The last test covers the placeholder
// service, which registers itself but refuses to load or save.
TEST(PlayerProgressData, ReadsBackWhatItWritesAndKeepsDefaultsForWhatIsMissingOrMistyped) {
    PlayerProgressData full;
    full.playername = "Zed \"the\" Ape";
    full.level = 7;
    full.xp = 120;
    full.research = 30;
    full.researchEarned = 90;
    // Five billion does not fit in 32 bits, so the round trip also proves that this field is
    // written and read at 64-bit width.
    full.longestEndlessDistance = 5'000'000'000;
    full.researchProgress.engineSpeedPurchased = 3;
    full.researchProgress.botanyUnlocked = true;
    full.researchProgress.difficultyUnlockedCount = 2;
    full.hasSeenResearchTutorial = true;
    full.hasDismissedFirstVelloraIdModal = true;
    std::string why;
    auto back = PlayerProgressData::FromJson(full.ToJson(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, full);
    // The first 44 characters pin both the default values and the order of the leading fields.
    EXPECT_EQ(PlayerProgressData().ToJson().substr(0, 44), R"({"playername":"","level":1,"xp":0,"research")");

    // A bad field falls back to its default alone and leaves its neighbours intact. Level
    // 99999999999 does not fit an int and becomes the default 1, not the largest int, while xp -3
    // in the same text is kept. A string "4" and the fraction 2.5 are not converted either. An
    // array in place of the research object gives default research but still keeps the name A.
    struct Case {
        const char* text;
        int level, xp;
        std::string name;
    } cases[] = {
        {R"({"level":4})", 4, 0, ""},
        {R"({"level":"4","xp":2.5,"playername":7})", 1, 0, ""},
        {R"({"level":99999999999,"xp":-3,"unknown":{"a":1}})", 1, -3, ""},
        {R"({"playername":"A","researchProgress":[1,2]})", 1, 0, "A"},
        {R"({"level":18446744073709551615,"xp":9223372036854775807})", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = PlayerProgressData::FromJson(c.text, why);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->level, c.level);
        EXPECT_EQ(d->xp, c.xp);
        EXPECT_EQ(d->playername, c.name);
        EXPECT_EQ(d->researchProgress, Orvane::Research::ResearchProgressData{});
    }
    // Here the text as a whole is not a JSON object, so there is no record at all, in contrast to
    // the field-by-field fallback above.
    for (const char* broken : {"", "[]", "\"text\"", "{\"level\":"}) EXPECT_FALSE(PlayerProgressData::FromJson(broken, why)) << broken;
}

// A save written before rooms had their own flags: the research record held ten named levels,
// the last the number of rooms opened. Everything it held comes back, and is saved anew in the
// current layout.
TEST(PlayerProgressData, AnOlderSaveLoadsWithoutLosingItsResearch) {
    const char* older =
        R"({"playername":"Zed","level":7,"xp":120,"research":30,"researchEarned":90,"longestEndlessDistance":4200,)"
        R"("researchProgress":{"shipWideHealthPurchased":2,"shipWideTaskTimePurchased":1,)"
        R"("shipWideUrgentTaskTimePurchased":3,"shipWideFlameRetardantPurchased":2,"shipWideReinforcedHullPurchased":1,)"
        R"("kitchenFoodQualityPurchased":1,"botanyBugSprayPurchased":4,"mechanicalReinforcedWiringPurchased":2,)"
        R"("engineSpeedPurchased":5,"roomsUnlockedPurchased":3},)"
        R"("hasSeenResearchTutorial":true,"hasDismissedFirstVelloraIdModal":false})";
    std::string why;
    auto d = PlayerProgressData::FromJson(older, why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->playername, "Zed");
    EXPECT_EQ(d->level, 7);
    EXPECT_EQ(d->research, 30);
    EXPECT_EQ(d->longestEndlessDistance, 4200);
    EXPECT_TRUE(d->hasSeenResearchTutorial);
    const auto& r = d->researchProgress;
    struct Level {
        const char* name;
        std::uint8_t value, expected;
    } levels[] = {{"shipWideHealth", r.shipWideHealthPurchased, 2},
                  {"shipWideTaskTime", r.shipWideTaskTimePurchased, 1},
                  {"shipWideUrgentTaskTime", r.shipWideUrgentTaskTimePurchased, 3},
                  {"shipWideFlameRetardant", r.shipWideFlameRetardantPurchased, 2},
                  {"shipWideReinforcedHull", r.shipWideReinforcedHullPurchased, 1},
                  {"kitchenFoodQuality", r.kitchenFoodQualityPurchased, 1},
                  {"botanyBugSpray", r.botanyBugSprayPurchased, 4},
                  {"mechanicalReinforcedWiring", r.mechanicalReinforcedWiringPurchased, 2},
                  {"engineSpeed", r.engineSpeedPurchased, 5}};
    for (const auto& l : levels) EXPECT_EQ(l.value, l.expected) << l.name;
    // The old count of 3 opened rooms becomes three flags, set in the order kitchen, medical,
    // cargo. The room count adds the one room a player starts with, which gives 4.
    EXPECT_EQ(r.GetRoomsUnlocked(), 4) << "the same room count as before";
    EXPECT_TRUE(r.kitchenUnlocked && r.medicalUnlocked && r.cargoUnlocked);
    EXPECT_FALSE(r.quartersUnlocked);

    // Saving must drop the old key. If it stayed in the text, the next load would meet both the
    // count and the flags.
    const std::string saved = d->ToJson();
    EXPECT_EQ(saved.find("roomsUnlockedPurchased"), std::string::npos);
    auto again = PlayerProgressData::FromJson(saved, why);
    ASSERT_TRUE(again) << why;
    // Comparing whole records shows that the converted research survives a second load in the new
    // layout.
    EXPECT_EQ(*again, *d);
}

class PlayerProgressSaveTest : public testkit::WorldFixture {
protected:
    // The members below are built before this body runs, so the folders and the service object
    // already exist. Preferences and credentials go to memory and files to a temporary folder,
    // which keeps a run away from the machine's own data. The CloudSaveSystem comes last, so that
    // it starts with the data path and the service address already set.
    PlayerProgressSaveTest() {
        engine::PlayerPrefs::UseInMemoryStore();
        engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
        engine::Application::SetPersistentDataPath(data.path().string());
        std::string why;
        EXPECT_TRUE(service.Start(why)) << why;
        Vellora::Common::VLApiUtility::SetLoopbackBaseUrl(service.BaseUrl());
        engine::GameObject::Create("CloudSaveSystem")->AddComponent<CloudSaveSystem>();
    }
    // Tests the condition first, so one that already holds costs no frame. Otherwise it runs a
    // frame and sleeps for a millisecond of real time, which lets the service's thread and the
    // game take turns. It answers false after 60 seconds, so callers wrap it in an assertion.
    bool PumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60); // a failure guard only
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The loading task may not exist right after the component is added, hence the null check.
    // Completed includes failed, so a test that cares about the outcome must look at the record.
    PlayerProgressSystem* Progress() {
        auto* p = engine::GameObject::Create("PlayerProgressSystem")->AddComponent<PlayerProgressSystem>();
        EXPECT_TRUE(PumpUntil([&] { return p->LoadingTask() && p->LoadingTask()->IsCompleted(); }));
        return p;
    }
    // Reads the slot the way the game does, through the CloudSaveSystem. It pumps frames itself,
    // so game time moves on whenever a test polls it.
    std::string Slot() {
        auto task = CloudSaveSystem::Instance()->LoadSnapshot(PlayerProgressSystem::SlotName);
        EXPECT_TRUE(PumpUntil([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // The declaration order matters. The service takes its folder from serviceData and must come
    // after it, and since members are destroyed in reverse, the service goes before the folders
    // do. The proxy exception keeps loopback requests from being sent through a proxy set on the
    // machine.
    testkit::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    testkit::TempFolder data, serviceData;
    Vellora::Service::LocalPublisherService service{{.dataDir = serviceData.path()}};
};

TEST_F(PlayerProgressSaveTest, AChangeIsSavedOneCooldownAfterTheLastAndANewSystemFindsIt) {
    auto* progress = Progress();
    EXPECT_EQ(progress->GetPlayerResearch(), 0); // nothing stored yet: the default record
    progress->AddResearch(5);
    Frames(25); // 0.5 s
    progress->SetPlayername("Zed");
    // Had the cooldown run from the first change, the save would be done by now. The second change
    // restarted it, so it is still pending at 0.8 s. The 15 frames below add 0.3 s and bring it to
    // 1.1 s, past the cooldown.
    Frames(40); // 1.3 s after the first change, 0.8 s after the last
    EXPECT_TRUE(progress->IsSavePending());
    Frames(15);
    EXPECT_FALSE(progress->IsSavePending());
    // No longer pending means the save was handed over, not that it has reached the slot, so the
    // slot is polled.
    ASSERT_TRUE(PumpUntil([&] { return Slot().find("\"Zed\"") != std::string::npos; }));
    std::string why;
    auto stored = PlayerProgressData::FromJson(Slot(), why);
    ASSERT_TRUE(stored) << why;
    EXPECT_EQ(stored->research, 5);
    EXPECT_EQ(stored->researchEarned, 5);

    // The first system is destroyed before another is created, so the values read below can only
    // come from the stored record.
    engine::Object::DestroyImmediate(progress->gameObject());
    auto* again = Progress();
    EXPECT_EQ(again->GetPlayername(), "Zed");
    EXPECT_EQ(again->GetPlayerResearch(), 5);
    EXPECT_EQ(again->GetPlayerLifetimeResearch(), 5);
}

TEST_F(PlayerProgressSaveTest, DisablingWritesAPendingChangeAtOnceAndResearchStopsAtTheLargestInt) {
    auto* progress = Progress();
    progress->AddResearch(2'000'000'000);
    progress->AddResearch(2'000'000'000);
    // The sum would be 4,000,000,000, beyond an int, so the balance stops at the largest value
    // instead of wrapping to a negative one.
    EXPECT_EQ(progress->GetPlayerResearch(), 2147483647);
    progress->gameObject()->SetActive(false);
    // No frame runs between disabling and this check, so the pending save must be dealt with
    // inside the disabling itself.
    EXPECT_FALSE(progress->IsSavePending());
    ASSERT_TRUE(PumpUntil([&] { return Slot().find("2147483647") != std::string::npos; }));
}

// Loading completes although the text cannot be parsed. No save is pending afterwards, so merely
// loading does not schedule defaults to be written over the stored text.
TEST_F(PlayerProgressSaveTest, AStoredRecordThatIsNoObjectLeavesTheDefaultRecord) {
    auto save = CloudSaveSystem::Instance()->SaveSnapshot("not json", PlayerProgressSystem::SlotName);
    ASSERT_TRUE(PumpUntil([&] { return save.IsCompleted(); }));
    auto* progress = Progress();
    EXPECT_EQ(progress->GetPlayerLevel(), 1);
    EXPECT_EQ(progress->GetPlayerResearch(), 0);
    EXPECT_FALSE(progress->IsSavePending());
}

TEST_F(PlayerProgressSaveTest, AnAccountChangeReloadsTheRecordTheStoreKeepsForThatAccount) {
    // The clock stands still except where a wait below advances it.
    std::int64_t now = 1'800'000'000;
    engine::DateTime::SetUtcNowSource([&] { return engine::DateTime::FromUnixTimeSeconds(now); });
    auto* account = Vellora::Common::VelloraUserManager::Instance();
    ASSERT_TRUE(PumpUntil([&] { return !account->VerificationUrl().empty(); }));
    auto* progress = Progress();
    progress->AddResearch(7);
    Frames(60);
    ASSERT_TRUE(PumpUntil([&] { return Slot().find("\"research\":7") != std::string::npos; }));

    // The code follows "user_code=", which is 10 characters long. Approving it directly on the
    // service takes the place of the player confirming in a browser.
    const std::string link = account->VerificationUrl();
    ASSERT_TRUE(service.ApproveUserCode(link.substr(link.find("user_code=") + 10)));
    // Each pass moves the clock on by one second, so waits measured in that clock pass without the
    // test having to sit through them.
    ASSERT_TRUE(PumpUntil([&] {
        now += 1;
        return account->IsVerified();
    }));
    // The account change starts a load of its own. Reading the record before it completes could
    // still show the previous account's state.
    ASSERT_TRUE(PumpUntil([&] { return progress->LoadingTask()->IsCompleted(); }));
    std::string why;
    auto kept = PlayerProgressData::FromJson(Slot(), why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(progress->Record(), *kept);
    EXPECT_EQ(progress->GetPlayerResearch(), 7) << "the first verified account takes over the unverified save";

    // Its changes go to its own file from now on.
    progress->AddResearch(2);
    Frames(60);
    ASSERT_TRUE(PumpUntil([&] { return Slot().find("\"research\":9") != std::string::npos; }));
    ASSERT_TRUE(std::filesystem::exists(data.path() / CloudSaveSystem::CacheFileNameFor(account->CurrentUser().id)));

    // Logged out, the game is unverified again and shows the unverified save, not the verified one.
    auto logout = account->LogoutFromVerifiedAccount();
    // Both conditions are needed: the logout ends the verified session, and the reload after it
    // brings back the unverified record. That record still holds 7, since the 2 added later went
    // to the verified account's file.
    ASSERT_TRUE(PumpUntil([&] {
        now += 1;
        return logout.IsCompleted() && progress->LoadingTask()->IsCompleted();
    }));
    EXPECT_FALSE(account->IsVerified());
    EXPECT_EQ(progress->GetPlayerResearch(), 7);
    engine::DateTime::SetUtcNowSource(nullptr);
}

// The service is found under its concrete type only, so a lookup by interface misses it. Disabling
// the initializer takes it out of the registry again, even though this test still holds a shared
// pointer to it. A null registry yields a task that did not succeed, not an exception.
TEST(LocalOnlyCloudSaveService, IsRegisteredUnderItsOwnTypeAndRefusesLoadsAndSaves) {
    engine::World world("cloud save service");
    engine::World::Scope scope(world);
    auto registry = std::make_shared<KestrumGames::Services::DynamicServiceRegistry>();
    auto* go = engine::GameObject::Create("initializer");
    auto* initializer = go->AddComponent<Orvane::Session::CloudSaveServiceInitializer>();
    go->SetActive(false); // before InitializeAsync: nothing to dispose
    go->SetActive(true);
    auto task = initializer->InitializeAsync(registry, {});
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    std::shared_ptr<Orvane::Session::ICloudSaveService> byInterface;
    EXPECT_FALSE(registry->TryGet(byInterface));
    std::shared_ptr<Orvane::Session::LocalOnlyCloudSaveService> service;
    ASSERT_TRUE(registry->TryGet(service));
    EXPECT_FALSE(service->IsConnected());
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one initializer list.
    for (auto call : {+[](Orvane::Session::LocalOnlyCloudSaveService& s) { (void)s.LoadAsync(); },
                      +[](Orvane::Session::LocalOnlyCloudSaveService& s) { (void)s.SaveAsync({}); }}) {
        try {
            call(*service);
            ADD_FAILURE() << "no exception";
        } catch (const engine::NotSupportedException& e) {
            EXPECT_STREQ(e.what(), "Cloud saves are not enabled!");
        }
    }
    go->SetActive(false);
    EXPECT_FALSE(registry->TryGet(service));
    EXPECT_FALSE(initializer->InitializeAsync(nullptr, {}).IsCompletedSuccessfully());
    world.Shutdown();
}

} // namespace

/*
 * Runs the cloud save store against a scripted server and a temporary folder, then checks the
 * cache files, the recorded requests and the log. The fixture sets the clock, the platform id and
 * the answers to signup and upload; a test signs in, scripts the download answer and pumps store
 * tasks until they end. The account's verified flag picks the path: an unverified one lives in
 * localSaveCache.json, a verified one in a file named after its id that is also exchanged with the
 * server. A download answer has to be in place before the load, save or synchronisation that asks
 * for it.
 */
#include "vellora/cloudsave/CloudSaveSystem.h"

#include "engine/core/Application.h"
#include "engine/text/DateTime.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/vellora/VelloraFixture.h"
#include "vellora/user/VelloraUserManager.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Vellora::CloudSave;
using testkit::Json;
using testkit::ScriptedAnswer;

namespace {

// Builds the body of a scripted download: the given cache becomes the payload of a snapshot with a
// fixed id.
std::string SnapshotJson(const SaveCache& cache) {
    Snapshot s;
    s.id = "snap-1";
    s.SetPayload(cache);
    return s.ToJson();
}

class CloudSaveSystemTest : public vellora_test::VelloraFixture {
protected:
    CloudSaveSystemTest() {
        // The source reads the member at each call, so a test moves time by changing now, and
        // version stamps can be compared exactly.
        engine::DateTime::SetUtcNowSource([this] { return engine::DateTime::FromUnixTimeSeconds(now); });
        // The access token given here is the one that later shows up in the store's Authorization
        // header.
        server.Answer("POST", "/user/unverified/signup", Json(200, R"({"access_token":"a","refresh_token":"r"})"));
        server.Answer("PUT", "/user/cloud-save", Json(201, "{}"));
        store = engine::GameObject::Create("CloudSaveSystem")->AddComponent<CloudSaveSystem>();
        // Each test has its own temporary folder, so no cache file passes from one test to the
        // next.
        engine::Application::SetPersistentDataPath(folder.path().string());
        // The space and the # make the query encoding visible: the request must carry 12+34%235.
        store->platformId = "12 34#5";
    }
    // Signs in with the given profile and waits until the account has read it.
    void SignIn(const std::string& id, bool verified) {
        // The profile answer has to be set before the pumping below, which is what lets the
        // account fetch it. Waiting for both the id and the authenticated state keeps a test from
        // starting with another user in place.
        server.Answer("GET", "/user/profile",
                      Json(200, nlohmann::json{{"id", id}, {"verified", verified}}.dump()));
        auto* account = Vellora::Common::VelloraUserManager::Instance();
        ASSERT_TRUE(PumpUntil([&] { return account->CurrentUser().id == id && account->IsAuthenticated(); }));
    }
    // Await answers whether the task ended, not whether it succeeded. Tests that expect a failure
    // therefore call Await themselves and look at IsFaulted instead of using Run.
    template <class T>
    T Run(engine::Task<T> task) {
        EXPECT_TRUE(Await(task));
        return task.Result();
    }
    void Run(engine::Task<> task) {
        EXPECT_TRUE(Await(task));
        task.Wait();
    }
    // Reads from disk rather than from the store, so a check sees what a new run would find. A
    // file that cannot be opened gives nullopt, which is how tests assert that nothing was
    // written.
    std::optional<SaveCache> File(const std::string& name) {
        std::ifstream in(folder / name);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return SaveCache::FromJson(s.str());
    }
    // Returns copies of the requests recorded so far, so comparing the count before and after a
    // step shows what that step sent. The query is a separate field and plays no part in the
    // match.
    std::vector<testkit::RecordedRequest> CloudRequests(const std::string& method) {
        std::vector<testkit::RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.path == "/user/cloud-save" && r.method == method) out.push_back(r);
        return out;
    }

    // Serves as the clock and as the expected version of a cache stamped at this moment.
    std::int64_t now = 1'800'000'000;
    testkit::TempFolder folder;
    // Belongs to its game object; DamagedCacheTest replaces both, so a copy of this pointer must
    // not be kept across a new run.
    CloudSaveSystem* store = nullptr;
};

TEST_F(CloudSaveSystemTest, UnverifiedSlotsLiveInTheLocalFileAndAnUnchangedSlotWritesNothing) {
    SignIn("unverified-1", false);
    EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "");
    EXPECT_FALSE(File("localSaveCache.json"));
    Run(store->SaveSnapshot("progress-1", "slot_1"));
    auto file = File("localSaveCache.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->slots["slot_1"], "progress-1");
    EXPECT_EQ(file->version, now);
    EXPECT_EQ(file->changes, 1);
    // Removing the file makes a write visible: had the second save written anything, the file
    // would be back.
    std::filesystem::remove(folder / "localSaveCache.json");
    Run(store->SaveSnapshot("progress-1", "slot_1"));
    EXPECT_FALSE(File("localSaveCache.json")); // same text: not dirty, not written
    EXPECT_TRUE(CloudRequests("GET").empty());
}

// The file is planted before the store has read anything. If the save did not read it first, the
// new cache would hold slot_1 alone and the slot named other would be lost.
TEST_F(CloudSaveSystemTest, WritingBeforeTheFirstSynchronisationSynchronisesFirst) {
    SaveCache stored;
    stored.slots["other"] = "kept";
    std::ofstream(folder / "localSaveCache.json") << stored.ToJson();
    Run(store->SaveSnapshot("early", "slot_1"));
    auto file = File("localSaveCache.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->slots["other"], "kept");
    EXPECT_EQ(file->slots["slot_1"], "early");
    EXPECT_TRUE(Run(store->DeleteSnapshot("other")));
    EXPECT_EQ(File("localSaveCache.json")->slots.count("other"), 0u);
}

TEST_F(CloudSaveSystemTest, VerifiedAccountWithoutSnapshotBindsUploadsAndNamesTheFileAfterIt) {
    // Status 204 stands for an account with no snapshot yet, so the store has nothing to adopt and
    // uploads its own cache.
    server.Answer("GET", "/user/cloud-save", {.status = 204});
    SignIn("acct_7", true);
    Run(store->SaveSnapshot("progress", "slot_1"));
    auto file = File("acct_7.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->userId, "acct_7");
    auto gets = CloudRequests("GET");
    ASSERT_FALSE(gets.empty());
    EXPECT_EQ(gets[0].query, "platform=steam&platform_id=12+34%235");
    EXPECT_EQ(gets[0].Header("Authorization"), "Bearer a");
    auto puts = CloudRequests("PUT");
    ASSERT_FALSE(puts.empty());
    auto body = nlohmann::json::parse(puts.back().body);
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("created_at"));
    EXPECT_EQ(body["platform"], "steam");
    // The checksum covers the payload string exactly as sent; hashing a cache that was parsed and
    // serialised again could give another value.
    EXPECT_EQ(body["checksum"], Hasher::CalculateSHA256(body["payload"].get<std::string>()));
    // The payload is JSON text inside a JSON string, so it takes a second parse to reach the
    // slots.
    EXPECT_EQ(SaveCache::FromJson(body["payload"]).value().slots["slot_1"], "progress");
}

TEST_F(CloudSaveSystemTest, NewerRemoteIsAdoptedRestampedAndUploadedAgainWhileEqualVersionsStayPut) {
    SaveCache remote;
    remote.userId = "acct_7";
    // Ten seconds old, yet newer than a device that has no cache file at all.
    remote.version = now - 10;
    remote.changes = 4;
    remote.slots["slot_1"] = "from another device";
    server.Answer("GET", "/user/cloud-save", Json(200, SnapshotJson(remote)));
    SignIn("acct_7", true);
    EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "from another device");
    auto file = File("acct_7.json");
    ASSERT_TRUE(file);
    // Adopting the remote counts as a change of its own: the version goes from now - 10 to now and
    // the changes from 4 to 5. That restamped cache differs from what the server holds, hence the
    // one upload.
    EXPECT_EQ(file->version, now);
    EXPECT_EQ(file->changes, 5);
    ASSERT_EQ(CloudRequests("PUT").size(), 1u);

    // The server now holds what this device holds: nothing more to write or send.
    server.Answer("GET", "/user/cloud-save", Json(200, SnapshotJson(*file)));
    std::filesystem::remove(folder / "acct_7.json");
    // With the clock 100 seconds on, a needless restamp would produce a new version, bring the
    // removed file back and send a second upload.
    now += 100;
    EXPECT_TRUE(Run(store->Synchronize()));
    EXPECT_EQ(CloudRequests("PUT").size(), 1u);
    EXPECT_FALSE(File("acct_7.json"));
}

TEST_F(CloudSaveSystemTest, BadRemoteAnswersSkipTheRemoteStepsWithoutFailing) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool logged;
    };
    // Only the 500 is expected to log a protocol error. The other three are successful statuses
    // that carry no usable snapshot, and they must pass without that line.
    const Case cases[] = {
        {"500", Json(500, "down"), true},
        {"202", Json(202, ""), false},
        {"200 without payload", Json(200, R"({"id":"snap-2","platform":"steam"})"), false},
        {"200 not json", Json(200, "<html>"), false},
    };
    SignIn("acct_7", true);
    // One sign-in serves all cases. Each case saves a text of its own, because an unchanged slot
    // would write nothing and the check on the file would prove nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("GET", "/user/cloud-save", c.answer);
        size_t puts = CloudRequests("PUT").size();
        size_t lines = log.Messages(engine::LogType::Warning).size();
        Run(store->SaveSnapshot(std::string("text ") + c.name, "slot_1"));
        // The upload is skipped as well: sending the local cache without having read the remote
        // one could replace a newer snapshot. The save still reaches the local file.
        EXPECT_EQ(CloudRequests("PUT").size(), puts);
        EXPECT_EQ(File("acct_7.json").value().slots["slot_1"], std::string("text ") + c.name);
        bool sawLine = false;
        auto warnings = log.Messages(engine::LogType::Warning);
        // Starts at the warnings added by this case, so the line logged for the 500 cannot count
        // for a later one.
        for (size_t i = lines; i < warnings.size(); ++i)
            sawLine = sawLine || warnings[i].rfind("CloudSave - request.result failed ProtocolError 500", 0) == 0;
        EXPECT_EQ(sawLine, c.logged);
    }
}

// A failed answer's body is the server's text of any size: the warning names its size and
// an escaped start, never the body itself.
TEST_F(CloudSaveSystemTest, AFailedAnswerIsLoggedByStatusAndSizeWithAShortEscapedStart) {
    SignIn("acct_7", true);
    // The start holds an escape character and a line break, 16 characters in all, so the size in
    // the log must read 200016 bytes.
    const std::string body = "\x1b[31mforged\nline" + std::string(200000, 'x');
    server.Answer("GET", "/user/cloud-save", Json(500, body));
    size_t lines = log.Messages(engine::LogType::Warning).size();
    Run(store->SaveSnapshot("text", "slot_1"));
    auto warnings = log.Messages(engine::LogType::Warning);
    std::vector<std::string> failures;
    for (size_t i = lines; i < warnings.size(); ++i)
        if (warnings[i].rfind("CloudSave - request.result failed", 0) == 0) failures.push_back(warnings[i]);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(failures.empty());
    for (const auto& line : failures) {
        EXPECT_NE(line.find("500, " + std::to_string(body.size()) + " bytes"), std::string::npos) << line;
        EXPECT_LT(line.size(), 200u);
        EXPECT_EQ(line.find_first_of("\x1b\n"), std::string::npos) << line;
        EXPECT_NE(line.find("forged"), std::string::npos) << line;
    }
}

TEST_F(CloudSaveSystemTest, CallersShareOneSynchronisationAndTheUploadIsAbortable) {
    SignIn("acct_7", true);
    // The delay keeps the first synchronisation running while the second load starts, so the
    // second has to join it. A single request also shows that signing in had not sent one.
    server.Answer("GET", "/user/cloud-save", {.status = 204, .delay = std::chrono::milliseconds(300)});
    auto first = store->LoadSnapshot("slot_1");
    auto second = store->LoadSnapshot("slot_1");
    Run(std::move(first));
    Run(std::move(second));
    EXPECT_EQ(CloudRequests("GET").size(), 1u);

    server.Answer("GET", "/user/cloud-save", {.status = 204});
    // Only the abort can end this upload (the server's stop cuts the delay short).
    server.Answer("PUT", "/user/cloud-save", {.status = 201, .delay = std::chrono::seconds(120)});
    auto save = store->SaveSnapshot("slow", "slot_1");
    // Waits until the upload has reached the server, so that the cancel hits the upload and not an
    // earlier step.
    ASSERT_TRUE(PumpUntil([&] { return CloudRequests("PUT").size() == 1; }));
    store->CancelSynchronize();
    EXPECT_TRUE(Await(save));
    // Cancelling the upload costs nothing locally: the save ends and its text is in the file.
    EXPECT_EQ(File("acct_7.json").value().slots["slot_1"], "slow");
    EXPECT_THROW(store->BlockingSynchronize(), engine::InvalidOperationException);
}

TEST_F(CloudSaveSystemTest, AccountIdsThatAreNoPlainNameAreHashedIntoTheFolder) {
    // The ids hold path separators, a dot, no characters at all, or 65 characters. Each must give
    // the hash of the whole id, while letters, digits, underscore and hyphen, as in Ab_9-z below,
    // are kept.
    for (const std::string& id : {std::string("../../escape"), std::string("a/b"), std::string(), std::string("x.json"),
                                  std::string(65, 'a')}) {
        SCOPED_TRACE(id);
        std::string name = CloudSaveSystem::CacheFileNameFor(id);
        EXPECT_EQ(name, Hasher::CalculateSHA256(id) + ".json");
    }
    EXPECT_EQ(CloudSaveSystem::CacheFileNameFor("Ab_9-z"), "Ab_9-z.json");
    server.Answer("GET", "/user/cloud-save", {.status = 204});
    SignIn("../../escape", true);
    Run(store->SaveSnapshot("p", "slot_1"));
    EXPECT_TRUE(File(Hasher::CalculateSHA256("../../escape") + ".json"));
    // Taken as a path, the id would climb two levels out of the folder, so that is where a stray
    // file is looked for.
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path().parent_path() / "escape.json"));
}

// A data folder whose writes fail at the last step, as on a full disk: the temporary is
// gone and the file it would have replaced is left as it was.
class FillableStorage : public KestrumGames::LocalStorage::PersistentDataLocalStorage {
public:
    // The base class gets its replace step as a callback that reads the flag at each write, so a
    // test can fill and free the disk between saves. The flag is initialised after the base, so
    // the callback must not run during construction.
    FillableStorage()
        : PersistentDataLocalStorage({}, [this](const std::string& target, const std::string& temp) {
              if (full) {
                  ::unlink(temp.c_str());
                  // The text for ENOSPC is part of the message because the test looks for it in
                  // the description of the failed save.
                  throw engine::IOException("Cannot write '" + temp + "': " + std::strerror(ENOSPC));
              }
              ReplaceFileWithTemp(target, temp);
          }) {}
    bool full = false;
};

TEST_F(CloudSaveSystemTest, AFullDiskFailsTheSaveKeepsTheOldFileAndTheNextSaveWritesIt) {
    SignIn("unverified-1", false);
    auto disk = std::make_shared<FillableStorage>();
    // The test keeps its own pointer to the storage so that it can switch the flag while the store
    // uses it.
    store->SetLocalStorage(disk);
    Run(store->SaveSnapshot("level 3", "slot_1"));
    const std::string before = testkit::ReadFile(folder / "localSaveCache.json");

    disk->full = true;
    testkit::QuietConsole quiet;
    // Hides the fixture's capture of the same name, so the error checked below must have been
    // logged after the disk filled up.
    engine::LogCapture log;
    auto save = store->SaveSnapshot("level 4", "slot_1");
    ASSERT_TRUE(Await(save));
    ASSERT_TRUE(save.IsFaulted());
    EXPECT_NE(engine::DescribeException(save.Exception()).find("No space left on device"), std::string::npos);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CloudSave - WriteLocalCache failed"));
    EXPECT_EQ(testkit::ReadFile(folder / "localSaveCache.json"), before);
    EXPECT_EQ(testkit::ReadFile(folder / "localSaveCache.json.lastgood"), before);
    // A save of the same text finds the cache still unwritten and fails again.
    auto again = store->SaveSnapshot("level 4", "slot_1");
    ASSERT_TRUE(Await(again));
    EXPECT_TRUE(again.IsFaulted());
    // Synchronize reports the failed write as false, whereas SaveSnapshot ends as a faulted task.
    EXPECT_FALSE(Run(store->Synchronize()));

    disk->full = false;
    // The text is the same as in the failed saves, but those left the cache unwritten, so this
    // save does write. The file and its last good copy both move on to level 4.
    Run(store->SaveSnapshot("level 4", "slot_1"));
    EXPECT_EQ(File("localSaveCache.json")->slots["slot_1"], "level 4");
    EXPECT_EQ(File("localSaveCache.json.lastgood")->slots["slot_1"], "level 4");
}

class DamagedCacheTest : public CloudSaveSystemTest {
protected:
    // A store of a new run: the next synchronisation reads the folder again.
    void NewRun() {
        // Drops what the old store held in memory, while the account stays signed in. The new
        // component does not get the platform id or a storage set by a test, so a test that needs
        // them must set them again.
        engine::Object::DestroyImmediate(store->gameObject());
        store = engine::GameObject::Create("CloudSaveSystem")->AddComponent<CloudSaveSystem>();
    }
    // Gives the raw text, because a damaged file cannot be compared through the parsing File
    // helper.
    std::string Read(const std::string& name) { return testkit::ReadFile(folder / name); }
    void Damage(const std::string& name, const std::string& text) { testkit::WriteFile(folder / name, text); }
};

TEST_F(DamagedCacheTest, ADamagedCacheIsKeptAsideAndItsLastGoodCopyTakesItsPlace) {
    SignIn("unverified-1", false);
    Run(store->SaveSnapshot("level 4, 590 research", "slot_1"));
    const std::string good = Read("localSaveCache.json");
    testkit::QuietConsole quiet;
    // The size passed on is one byte past the store's own limit for a local cache.
    for (const auto& damaged : testkit::DamagedVersionsOf(good, CloudSaveSystem::MaxLocalCacheBytes + 1)) {
        SCOPED_TRACE(damaged.name);
        // Only the main file is damaged here; the .lastgood copy from the first save stays intact
        // and is what the load must fall back to.
        Damage("localSaveCache.json", damaged.text);
        NewRun();
        // A fresh capture for each case, so messages from an earlier damaged version cannot
        // satisfy the checks.
        engine::LogCapture log;
        EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "level 4, 590 research");
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "CloudSave - ReadLocalCache failed"));
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "kept as " + folder / "localSaveCache.json.malformed"));
        // Also shows that a newer damaged file replaces the one kept aside in the previous case.
        // Comparing inside EXPECT_TRUE keeps the whole text out of a failure message.
        EXPECT_TRUE(Read("localSaveCache.json.malformed") == damaged.text);
        EXPECT_EQ(Read("localSaveCache.json"), good) << "the file is written again from its copy";

        // With the copy damaged too, nothing is left to read, and a fresh save still keeps both.
        Damage("localSaveCache.json", damaged.text);
        Damage("localSaveCache.json.lastgood", damaged.text);
        NewRun();
        EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "");
        // The save goes through because both unreadable files were moved aside first, each under
        // its own .malformed name.
        Run(store->SaveSnapshot("level 1", "slot_1"));
        EXPECT_TRUE(Read("localSaveCache.json.malformed") == damaged.text);
        EXPECT_TRUE(Read("localSaveCache.json.lastgood.malformed") == damaged.text);
        EXPECT_EQ(File("localSaveCache.json")->slots["slot_1"], "level 1");

        // Put the player's progress back for the next case.
        testkit::WriteFile(folder / "localSaveCache.json", good);
        // The copy has to be restored too: the next case damages the main file alone and expects
        // this text back.
        testkit::WriteFile(folder / "localSaveCache.json.lastgood", good);
    }
}

TEST_F(DamagedCacheTest, AVerifiedAccountWithoutAGoodLocalCopyTakesTheCloudsSnapshot) {
    SaveCache cloud;
    cloud.userId = "acct_7";
    // Older than the present by 100 seconds, but with no readable local cache and no .lastgood
    // copy there is nothing for it to lose against.
    cloud.version = now - 100;
    cloud.slots["slot_1"] = "level 4 in the cloud";
    server.Answer("GET", "/user/cloud-save", Json(200, SnapshotJson(cloud)));
    // Cut off in the middle of a key, so it does not parse although it begins like a real cache of
    // this account.
    Damage("acct_7.json", "{\"userId\":\"acct_7\",\"vers");
    SignIn("acct_7", true);
    testkit::QuietConsole quiet;
    EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "level 4 in the cloud");
    EXPECT_EQ(Read("acct_7.json.malformed"), "{\"userId\":\"acct_7\",\"vers");
    EXPECT_EQ(File("acct_7.json")->slots["slot_1"], "level 4 in the cloud");
}

TEST_F(DamagedCacheTest, ADamagedCacheThatCannotBeMovedAsideIsNeverWrittenOver) {
    SignIn("unverified-1", false);
    Damage("localSaveCache.json", "{\"slots\":{\"slot_1\":\"level 4");
    // A directory with something in it occupies the name the damaged file would be moved to, so
    // the move fails.
    std::filesystem::create_directories(std::filesystem::path(folder / "localSaveCache.json.malformed") / "in the way");
    testkit::QuietConsole quiet;
    engine::LogCapture log;
    EXPECT_EQ(Run(store->LoadSnapshot("slot_1")), "");
    // The load above answers with an empty slot, but that must not count as a fresh start: a write
    // now would destroy the one remaining copy of the player's text, so the save has to fail.
    auto save = store->SaveSnapshot("level 1", "slot_1");
    ASSERT_TRUE(Await(save));
    EXPECT_TRUE(save.IsFaulted());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "it is not written over"));
    // The damaged text is still there byte for byte.
    EXPECT_EQ(Read("localSaveCache.json"), "{\"slots\":{\"slot_1\":\"level 4");
}

} // namespace

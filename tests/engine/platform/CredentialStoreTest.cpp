/*
 * Checks the stores that keep login tokens: one in memory, one in a private JSON file, and the
 * system store, which falls back to that file when there is no session bus. Stores opened on the
 * same path share nothing but the file, so its content, its permissions and the order of its
 * replacements carry the guarantees tested here. Credentials is the static front that works on the
 * current world's store.
 */
#include "engine/platform/CredentialStore.h"

#include "engine/log/Log.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

using engine::platform::CredentialStore;
using engine::platform::Credentials;
using testkit::ScopedEnv;
using testkit::TempFolder;
namespace fs = std::filesystem;

namespace {

// Returns only the permission bits; if stat fails, the expectation reports it and the zeroed
// struct gives 0.
mode_t ModeOf(const fs::path& p) {
    struct stat st{};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST(CredentialStoreTest, EveryStoreRoundTrips) {
    TempFolder folder;
    // Both stores run the same sequence. The file's folder does not exist yet, so the first write
    // has to create it.
    for (auto store : {CredentialStore::InMemory(), CredentialStore::OpenFile(folder / "private/credentials.json")}) {
        SCOPED_TRACE(store->Kind());
        // A missing key, here even a missing file, reads as an empty string and is no error.
        EXPECT_EQ(store->Read("kVLAuthRefreshTokenX"), "");
        EXPECT_TRUE(store->Write("kVLAuthRefreshTokenX", "r1"));
        // Quotes and a line break have to survive the escaping in the JSON file.
        EXPECT_TRUE(store->Write("other", "o \"quoted\"\n"));
        EXPECT_TRUE(store->Write("kVLAuthRefreshTokenX", "r2"));
        EXPECT_EQ(store->Read("kVLAuthRefreshTokenX"), "r2");
        EXPECT_EQ(store->Read("other"), "o \"quoted\"\n");
        EXPECT_TRUE(store->Delete("kVLAuthRefreshTokenX"));
        EXPECT_EQ(store->Read("kVLAuthRefreshTokenX"), "");
        // Deleting a key that is already gone still counts as success.
        EXPECT_TRUE(store->Delete("kVLAuthRefreshTokenX"));
        EXPECT_EQ(store->Read("other"), "o \"quoted\"\n");
    }
}

TEST(CredentialStoreTest, FileIsPrivateAtomicAndSharedBetweenOpenings) {
    TempFolder folder;
    fs::path file = folder.path() / "private" / "credentials.json";
    auto first = CredentialStore::OpenFile(file.string());
    ASSERT_TRUE(first->Write("token", "secret-value"));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    // Nothing but the file itself is left in its folder (no temporaries).
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    auto second = CredentialStore::OpenFile(file.string());
    EXPECT_EQ(second->Read("token"), "secret-value");
    ASSERT_TRUE(second->Write("token", "newer"));
    // The first store must see the second's write, so it cannot answer from a copy it made
    // earlier.
    EXPECT_EQ(first->Read("token"), "newer");
}

// Two games at once: each store of its own reads, changes and replaces the shared file.
// Every change of both survives, so neither replaced the file from a copy older than the other's write.
TEST(CredentialStoreTest, IndependentStoresChangingTheFileAtOnceLoseNoChange) {
    TempFolder folder;
    fs::path file = folder.path() / "private" / "credentials.json";
    constexpr int kWrites = 40;
    auto writeAll = [&](const std::string& who) {
        // Opened inside the thread, so the two writers can only be coordinated through the file
        // and not by a lock in a common object.
        auto store = CredentialStore::OpenFile(file.string());
        for (int i = 0; i < kWrites; ++i) EXPECT_TRUE(store->Write(who + std::to_string(i), "v"));
        // Even numbers are removed again, mixing deletes with the other thread's changes: a0 must
        // end up gone and a1 must still be "v".
        for (int i = 0; i < kWrites; i += 2) EXPECT_TRUE(store->Delete(who + std::to_string(i)));
    };
    std::thread a(writeAll, "a"), b(writeAll, "b");
    a.join();
    b.join();
    auto reader = CredentialStore::OpenFile(file.string());
    for (const char* who : {"a", "b"})
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reader->Read(who + std::to_string(i)), i % 2 ? "v" : "") << who << i;
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(CredentialStoreTest, LooseOrBrokenFilesAreMendedWithoutLeakingValues) {
    TempFolder folder;
    fs::path file = folder.path() / "private" / "credentials.json";
    engine::LogCapture log;
    engine::Debug::SetConsoleEnabled(false);
    auto store = CredentialStore::OpenFile(file.string());
    ASSERT_TRUE(store->Write("token", "secret-value"));
    ::chmod(file.c_str(), 0644);
    ::chmod(file.parent_path().c_str(), 0755);
    // Reading alone is enough to tighten the file and folder modes loosened just above.
    EXPECT_EQ(store->Read("token"), "secret-value");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("secret-value"), std::string::npos) << e.message;

    // A damaged file is the only way back to its account: the next change keeps it aside, and says so.
    const std::string good = testkit::ReadFile(file.string());
    for (const auto& damaged : testkit::DamagedVersionsOf(good)) {
        SCOPED_TRACE(damaged.name);
        // Cleared so that the warning found below belongs to this round.
        log.Clear();
        testkit::WriteFile(file.string(), damaged.text);
        // A damaged file reads like one without the key; the write that follows is what sets it
        // aside.
        EXPECT_EQ(store->Read("token"), "");
        EXPECT_TRUE(store->Write("token", "fresh"));
        EXPECT_EQ(store->Read("token"), "fresh");
        fs::path aside = file.string() + ".malformed";
        // The copy must match the damaged text exactly. Its name is the same in each round, so a
        // later copy replaces the earlier one.
        EXPECT_EQ(testkit::ReadFile(aside.string()), damaged.text);
        // The copy may still hold tokens, so it needs the same private mode as the original.
        EXPECT_EQ(ModeOf(aside), 0600u);
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "kept as " + aside.string()));
        for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("secret-value"), std::string::npos) << e.message;
        // The intact file goes back so that the next round does not build on this one's result.
        testkit::WriteFile(file.string(), good);
    }
    engine::Debug::SetConsoleEnabled(true);
}

TEST(CredentialStoreTest, WithoutASessionBusTheSystemStoreIsTheFileUnderTheConfigFolder) {
    TempFolder folder;
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    // Points to a folder without a bus socket, so the bus cannot be found by its usual place in
    // the runtime folder either.
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
    ScopedEnv config("ORVANE_CONFIG_DIR", (folder.path() / "config").string());
    // Without a bus this yields null rather than a store whose calls fail, which lets OpenSystem
    // choose the file.
    EXPECT_EQ(CredentialStore::OpenSecretService(), nullptr);
    auto store = CredentialStore::OpenSystem();
    EXPECT_STREQ(store->Kind(), "file");
    ASSERT_TRUE(store->Write("token", "t"));
    EXPECT_TRUE(fs::exists(folder.path() / "config" / "private" / "credentials.json"));
    // Tokens stay out of the ordinary preferences file.
    EXPECT_FALSE(fs::exists(folder.path() / "config" / "prefs.json"));
}

class CredentialsTest : public testkit::WorldFixture {};

TEST_F(CredentialsTest, EachWorldStartsWithItsOwnMemoryStore) {
    EXPECT_STREQ(Credentials::Store()->Kind(), "memory");
    Credentials::Write("token", "peer-one");
    engine::World other("other");
    {
        // Makes the other world current until the block ends; its store is empty, and the first
        // world's token is still there afterwards.
        engine::World::Scope scope(other);
        EXPECT_EQ(Credentials::Read("token"), "");
    }
    EXPECT_EQ(Credentials::Read("token"), "peer-one");
    Credentials::Delete("token");
    EXPECT_EQ(Credentials::Read("token"), "");
}

} // namespace

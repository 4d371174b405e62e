/*
 * Tests the store for saved player values through its JSON file: typed values go in, Save hands
 * them to a writer, Flush waits for the result, and a second store opened on the same path shows
 * what really reached the disk. Each test works in its own temporary folder, whose listing also
 * reveals stray files. Later tests go through the static PlayerPrefs calls, which act on the store
 * of the current world, and cover shutdown and the separation between worlds.
 */
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"

#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

using namespace engine;
using testkit::ReadFile;
using testkit::ScopedEnv;
using testkit::TempFolder;
using testkit::WriteFile;
namespace fs = std::filesystem;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    // Declared before the path built from it, since members are initialised in this order; it is
    // also destroyed after the others.
    TempFolder folder;
    std::string file = folder / "prefs.json";
    LogCapture log;
    void SetUp() override { Debug::SetConsoleEnabled(false); }
    void TearDown() override { Debug::SetConsoleEnabled(true); }

    // The order of a directory listing is unspecified, so the names are sorted to compare with a
    // fixed list.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveTheFileWithTheirTypes) {
    {
        auto prefs = PlayerPrefsStore::OpenFile(file);
        prefs->SetFloat("LookSensitivity_Mouse", 0.7f);
        prefs->SetFloat("Huge", std::numeric_limits<float>::infinity());
        prefs->SetFloat("Broken", std::numeric_limits<float>::quiet_NaN());
        // The smallest int, written as a subtraction because 2147483648 does not fit an int before
        // the minus applies.
        prefs->SetInt("DifficultyIndex", -2147483647 - 1);
        prefs->SetInt("WholeFloat", 7); // an int, even though 7 also reads as a float in JSON
        prefs->SetString("nickname", "Zoë \"the ape\"\n");
        prefs->SetString("Replaced", "text");
        // The later call wins together with its type: the key must read back as the int 5, not as
        // text.
        prefs->SetInt("Replaced", 5);
        prefs->SetInt("Gone", 1);
        prefs->DeleteKey("Gone");
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before Save";
        ASSERT_TRUE(prefs->Save());
        ASSERT_TRUE(prefs->Flush());
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"}) << "no temporary left behind";

    auto prefs = PlayerPrefsStore::OpenFile(file);
    EXPECT_FALSE(prefs->loadFailed());
    // The default differs from the stored 0.7, so a missing key or a lost type could not pass.
    EXPECT_EQ(prefs->GetFloat("LookSensitivity_Mouse", 7), 0.7f);
    EXPECT_EQ(prefs->GetFloat("Huge"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(prefs->GetFloat("Broken")));
    EXPECT_EQ(prefs->GetInt("DifficultyIndex"), -2147483647 - 1);
    EXPECT_EQ(prefs->GetInt("WholeFloat"), 7);
    EXPECT_EQ(prefs->GetString("nickname"), "Zoë \"the ape\"\n");
    EXPECT_EQ(prefs->GetInt("Replaced"), 5);
    EXPECT_FALSE(prefs->HasKey("Gone"));

    // A value of another type gives the caller's default.
    EXPECT_EQ(prefs->GetInt("LookSensitivity_Mouse", 42), 42);
    EXPECT_EQ(prefs->GetFloat("WholeFloat", 1.5f), 1.5f);
    EXPECT_EQ(prefs->GetString("DifficultyIndex", "none"), "none");
    EXPECT_EQ(prefs->GetInt("Missing", 1), 1);

    prefs->DeleteAll();
    ASSERT_TRUE(prefs->Save());
    ASSERT_TRUE(prefs->Flush());
    EXPECT_FALSE(PlayerPrefsStore::OpenFile(file)->HasKey("nickname"));
}

TEST_F(PlayerPrefsTest, UnreadableFileIsReportedKeptAndMovedAsideOnSave) {
    // Every text must be refused as a whole: broken or empty JSON, a root that is not an object,
    // another version, and entries whose type or value does not fit, such as 3000000000, which is
    // above the int limit of 2147483647, or a key with two types at once.
    const std::string cases[] = {
        "{not json",
        "",
        "[]",
        R"({"version":2,"values":{}})",
        R"({"version":1,"values":{"a":{"int":"7"}}})",
        R"({"version":1,"values":{"a":{"int":3000000000}}})",
        R"({"version":1,"values":{"a":{"int":1,"float":2}}})",
        R"({"version":1,"values":{"a":{"bool":true}}})",
        R"({"version":1,"values":{"a":{"float":"big"}}})",
    };
    for (auto& text : cases) {
        SCOPED_TRACE(text);
        // Clears what the previous case moved aside, so the text read back below can only come
        // from this one.
        fs::remove(file + ".malformed");
        WriteFile(file, text);
        log.Clear();
        auto prefs = PlayerPrefsStore::OpenFile(file);
        EXPECT_TRUE(prefs->loadFailed());
        EXPECT_TRUE(log.Contains(LogType::Warning, file));
        EXPECT_FALSE(prefs->HasKey("a"));
        EXPECT_EQ(ReadFile(file), text) << "left alone until a save";

        prefs->SetInt("DifficultyIndex", 3);
        ASSERT_TRUE(prefs->Save());
        ASSERT_TRUE(prefs->Flush());
        // The refused text survives under the new name while the save puts a valid file in its
        // place.
        EXPECT_EQ(ReadFile(file + ".malformed"), text);
        auto reopened = PlayerPrefsStore::OpenFile(file);
        EXPECT_FALSE(reopened->loadFailed());
        EXPECT_EQ(reopened->GetInt("DifficultyIndex"), 3);
    }
}

TEST_F(PlayerPrefsTest, FailedWriteIsReportedAndTriedAgainOnTheNextSave) {
    // A plain file stands where the path needs a folder, so the store cannot create its file
    // there.
    const std::string blocker = folder / "not-a-folder";
    WriteFile(blocker, "x");
    auto prefs = PlayerPrefsStore::OpenFile(blocker + "/prefs.json");
    prefs->SetInt("kTimesOpenedGame", 4);
    prefs->Save();
    EXPECT_FALSE(prefs->Flush()) << "a write that failed is not a success";
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot save"));
    EXPECT_EQ(prefs->GetInt("kTimesOpenedGame"), 4);

    // Nothing changed since, yet the values still count as unsaved.
    fs::remove(blocker);
    // With the blocker gone the folder does not exist either, so this save also has to create it.
    ASSERT_TRUE(prefs->Save());
    EXPECT_TRUE(prefs->Flush());
    EXPECT_EQ(PlayerPrefsStore::OpenFile(blocker + "/prefs.json")->GetInt("kTimesOpenedGame"), 4);
}

TEST_F(PlayerPrefsTest, SavesInARowEndWithTheLatestValues) {
    auto prefs = PlayerPrefsStore::OpenFile(file);
    for (int i = 0; i < 300; ++i) {
        prefs->SetInt("DifficultyIndex", i);
        // The text grows by ten characters a round, to 299 * 10 = 2990 in the last, so an older
        // write finishing late would show in the size as well as the number.
        prefs->SetString("nickname", std::string(static_cast<size_t>(i) * 10, 'a'));
        ASSERT_TRUE(prefs->Save());
    }
    ASSERT_TRUE(prefs->Flush());
    auto back = PlayerPrefsStore::OpenFile(file);
    EXPECT_FALSE(back->loadFailed());
    EXPECT_EQ(back->GetInt("DifficultyIndex"), 299);
    EXPECT_EQ(back->GetString("nickname").size(), 2990u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"}) << "no temporary left behind";
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(PlayerPrefsTest, SaveThenQuitLeavesTheWholeFile) {
    ScopedEnv config("ORVANE_CONFIG_DIR", folder.path().string());
    const std::string big(200000, 'z');
    {
        World world("prefs");
        World::Scope scope(world);
        PlayerPrefs::UseFileStore();
        PlayerPrefs::SetString("large", big);
        PlayerPrefs::SetInt("DifficultyIndex", 4);
        PlayerPrefs::Save();
        PlayerPrefs::SetInt("DifficultyIndex", 5); // after the save: the file holds what Save saw
        world.Shutdown(); // no Flush: quitting waits for the writer
    }
    auto prefs = PlayerPrefsStore::OpenFile(file);
    EXPECT_FALSE(prefs->loadFailed());
    EXPECT_EQ(prefs->GetString("large"), big);
    // Shutdown waits for the pending write but does not save the later 5.
    EXPECT_EQ(prefs->GetInt("DifficultyIndex"), 4);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, InMemoryStoreWritesNothing) {
    // Points the settings folder at the watched one, so a stray write would show up in its
    // listing.
    ScopedEnv config("ORVANE_CONFIG_DIR", folder.path().string());
    auto prefs = PlayerPrefsStore::InMemory();
    prefs->SetString("kZrtTelemetryPlayerId", "abc");
    EXPECT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->GetString("kZrtTelemetryPlayerId"), "abc");
    EXPECT_TRUE(prefs->path().empty());
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PlayerPrefsTest, EachWorldHasItsOwnStore) {
    ScopedEnv config("ORVANE_CONFIG_DIR", folder.path().string());
    WorldLocalStore game, peer;
    {
        WorldStoreScope in(&game);
        auto store = PlayerPrefs::UseFileStore();
        EXPECT_EQ(store->path(), file);
        PlayerPrefs::SetInt("DifficultyIndex", 2);
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_TRUE(PlayerPrefs::Flush());
    }
    {
        WorldStoreScope in(&peer);
        EXPECT_FALSE(PlayerPrefs::HasKey("DifficultyIndex")) << "a fresh world starts empty, in memory";
        EXPECT_TRUE(PlayerPrefs::Store()->path().empty());
        PlayerPrefs::SetInt("DifficultyIndex", 5);
        // This save must not reach the file of the other world, which is read back as 2 below.
        PlayerPrefs::Save();
    }
    WorldStoreScope in(&game);
    EXPECT_EQ(PlayerPrefs::GetInt("DifficultyIndex"), 2);
    EXPECT_EQ(PlayerPrefsStore::OpenFile(file)->GetInt("DifficultyIndex"), 2);
}

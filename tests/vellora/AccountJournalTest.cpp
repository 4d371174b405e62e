// The account tables' journal: what it writes per change, when it folds into the snapshot,
// and what a restart reads back after a crash at any point.
#include "vellora/service/AccountJournal.h"

#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using nlohmann::json;
using Vellora::Service::AccountJournal;
namespace fs = std::filesystem;

namespace {

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

class AccountJournalTest : public ::testing::Test {
protected:
    fs::path snapshot() const { return folder.path() / "accounts.json"; }
    fs::path log() const { return folder.path() / "accounts.journal"; }
    // A restart: the snapshot as stored, then the journal over it.
    json Reload() {
        json state = fs::exists(snapshot()) ? ReadJson(snapshot()) : json::object();
        AccountJournal again(snapshot(), log(), 8);
        std::string error;
        EXPECT_TRUE(again.Recover(state, error)) << error;
        return state;
    }
    void SignUp(AccountJournal& journal, json& state, int i) {
        const std::string id = "account" + std::to_string(i);
        state["accounts"][id] = {{"email", ""}, {"verified", false}};
        journal.Set("accounts", id, state["accounts"][id]);
        std::string error;
        ASSERT_TRUE(journal.Commit([&] { return state; }, error)) << error;
    }

    testkit::TempFolder folder;
};

// A signup appends a line whatever the number of accounts; the snapshot is rewritten only
// as often as the tables double, so the bytes written stay proportional to the signups.
TEST_F(AccountJournalTest, ASignupCostsALineAndSnapshotsGrowRarer) {
    AccountJournal journal(snapshot(), log(), 8);
    json state = json::object();
    std::uintmax_t written = 0, lastSnapshot = 0;
    size_t lines = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto before = fs::exists(log()) ? fs::file_size(log()) : 0;
        const auto snapshots = journal.snapshotWrites();
        SignUp(journal, state, i);
        if (journal.snapshotWrites() != snapshots) {
            written += fs::file_size(snapshot());
            lastSnapshot = fs::file_size(snapshot());
        } else {
            const auto line = fs::file_size(log()) - before;
            EXPECT_LT(line, 100u) << "signup " << i; // one short line, however many accounts
            written += line;
            ++lines;
        }
    }
    EXPECT_LE(journal.snapshotWrites(), 8u);
    EXPECT_GT(lines, 990u);
    // Every snapshot is at most as large as the last; they add up to twice it at most.
    EXPECT_LE(written, 3 * lastSnapshot + lines * 100);
    EXPECT_EQ(Reload(), state);
}

// Whatever point a crash hits, a restart reads every committed change: a line cut short is
// dropped, and a journal left beside the snapshot that already holds it changes nothing.
TEST_F(AccountJournalTest, ARestartAfterACrashReadsEveryCommittedChange) {
    AccountJournal journal(snapshot(), log(), 1000);
    json state = json::object();
    for (int i = 0; i < 5; ++i) SignUp(journal, state, i);
    state["refresh"]["digest"] = "account1";
    journal.Set("refresh", "digest", "account1");
    state["accounts"].erase("account0");
    journal.Erase("accounts", "account0");
    std::string error;
    ASSERT_TRUE(journal.Commit([&] { return state; }, error)) << error;

    // A crash mid-append: part of a line at the end.
    { std::ofstream(log(), std::ios::app) << R"({"t":"accounts","k":"account9","v":{"em)"; }
    EXPECT_EQ(Reload(), state);
    EXPECT_EQ(ReadJson(snapshot()), state); // the restart folded the journal in
    EXPECT_EQ(fs::file_size(log()), 0u);

    // A crash after the snapshot was written but before the journal was emptied.
    const json before = state;
    SignUp(journal, state, 7);
    const fs::path kept = folder.path() / "kept";
    fs::copy_file(log(), kept);
    ASSERT_TRUE(journal.Compact(state, error)) << error;
    fs::copy_file(kept, log(), fs::copy_options::overwrite_existing);
    EXPECT_EQ(Reload(), state);
    EXPECT_NE(before, state);
}

} // namespace

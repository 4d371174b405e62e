// The local publisher service's handlers in-process (no socket), on a clock the test moves.
#include "vellora/service/LocalPublisherService.h"

#include "vellora/service/AccountJournal.h"

#include "tests/fuzz/publisher/PublisherFuzzHarness.h"
#include "engine/log/Log.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using nlohmann::json;
using Vellora::Service::LocalPublisherAnswer;
using Vellora::Service::LocalPublisherOptions;
using Vellora::Service::LocalPublisherRequest;
using Vellora::Service::LocalPublisherService;
namespace fs = std::filesystem;

namespace {

// Calls the service's `Handle` directly and lets a test restart it on the same folder. `folder` is
// declared before `service`, so it is destroyed after the service that uses it.
class LocalPublisherHandlersTest : public ::testing::Test {
protected:
    void Open(LocalPublisherOptions options = {}) {
        // The old service is destroyed before the new one opens the same folder. Calling `Open`
        // again therefore acts as a restart: the stored data stays, while what was only in memory
        // is gone.
        service.reset();
        // The folder and the clock are set here whatever the caller passed; the other options are
        // kept.
        options.dataDir = folder.path();
        options.clock = [this] { return now; };
        service = std::make_unique<LocalPublisherService>(options);
        std::string error;
        ASSERT_TRUE(service->Open(error)) << error;
    }
    LocalPublisherAnswer Call(const std::string& method, const std::string& target, const std::string& body = {},
                              const std::string& bearer = {}, std::map<std::string, std::string> headers = {}) {
        // A non-empty bearer replaces an `Authorization` header given by the caller. An empty one
        // leaves the headers as they are.
        if (!bearer.empty()) headers["Authorization"] = "Bearer " + bearer;
        return service->Handle(LocalPublisherRequest{method, target, headers, body});
    }
    // Each call creates a new account, so tests that count accounts must count their signups too.
    json Signup() {
        auto answer = Call("POST", "/user/unverified/signup");
        EXPECT_EQ(answer.status, 200);
        return json::parse(answer.body);
    }
    std::string ProfileId(const std::string& access) {
        auto answer = Call("GET", "/user/profile", {}, access);
        // A refused token gives an empty id, which lets callers compare ids without looking at the
        // status.
        return answer.status == 200 ? json::parse(answer.body).value("id", "") : std::string();
    }
    // The tables as a restart reads them: the snapshot, then its journal.
    json Stored() {
        // The order matters: journal lines are changes made on top of the snapshot. A missing or
        // empty snapshot counts as an empty object, while a damaged one makes the parser throw.
        std::ifstream in(folder.path() / "accounts.json");
        std::stringstream text;
        text << in.rdbuf();
        json state = text.str().empty() ? json::object() : json::parse(text.str());
        std::ifstream journal(folder.path() / "accounts.journal");
        for (std::string line; std::getline(journal, line);) Vellora::Service::ApplyJournalLine(state, line);
        return state;
    }
    std::string ReadFile(const std::string& name) {
        // Binary mode keeps the bytes unchanged for exact comparison. A missing file reads as an
        // empty string.
        std::ifstream in(folder.path() / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static unsigned ModeOf(const fs::path& p) {
        struct stat st{};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Keeps only the permission bits, so the result can be compared with 0600 without the file
        // type in it.
        return st.st_mode & 0777;
    }

    testkit::TempFolder folder;
    std::int64_t now = 1'700'000'000;
    std::unique_ptr<LocalPublisherService> service;
};

TEST_F(LocalPublisherHandlersTest, AccessTokensRunOutAfterTheLifetimeTheyAdvertiseAndLeaveTheFolder) {
    Open();
    auto tokens = Signup();
    EXPECT_EQ(tokens["expires_in"], 3600);
    const std::string id = ProfileId(tokens["access_token"]);
    ASSERT_FALSE(id.empty());

    // Checks both sides of the limit: at 3599 s the token still works, at exactly 3600 s it is
    // refused.
    now += 3599;
    EXPECT_EQ(ProfileId(tokens["access_token"]), id);
    now += 1;
    EXPECT_EQ(Call("GET", "/user/profile", {}, tokens["access_token"]).status, 401);

    // A day of hourly refreshes keeps the folder at the tokens still alive.
    std::string refresh = tokens["refresh_token"];
    // Each answer brings a new refresh token that the next round uses. The clock moves a full hour
    // at the end of a round, so the access token just issued has run out by the next one.
    for (int hour = 0; hour < 24; ++hour) {
        auto answer = Call("POST", "/auth/refresh", json{{"refresh_token", refresh}}.dump());
        ASSERT_EQ(answer.status, 200) << hour;
        auto next = json::parse(answer.body);
        EXPECT_EQ(ProfileId(next["access_token"]), id);
        refresh = next["refresh_token"];
        now += 3600;
    }
    // Signup and 24 refreshes issued 25 access tokens. At most one may still be stored, which
    // shows that dead ones are removed and do not pile up.
    EXPECT_LE(Stored()["access"].size(), 1u);
    EXPECT_LE(Stored()["refresh"].size(), 2u);

    // The lifetime holds across a restart of the service.
    auto fresh = Signup();
    // The token was issued before this restart, so its end time must have been read back from the
    // folder for the 401 below.
    Open();
    now += 3600;
    EXPECT_EQ(Call("GET", "/user/profile", {}, fresh["access_token"]).status, 401);
}

// A damaged accounts file does not stop the service: it is kept aside and the service starts afresh.
TEST_F(LocalPublisherHandlersTest, AnUnreadableAccountsFileIsKeptAsideAndTheServiceStartsAfresh) {
    Open();
    const std::string id = ProfileId(Signup()["access_token"]);
    Open(); // a restart folds the journal into the file
    const std::string good = ReadFile("accounts.json");
    auto cases = testkit::DamagedVersionsOf(good);
    // This text is valid JSON, so a parse check alone would accept it; the kind of each part has
    // to be checked as well.
    cases.push_back({"a part of the wrong kind", R"({"accounts":[],"refresh":{}})"});
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        testkit::WriteFile((folder.path() / "accounts.json").string(), damaged.text);
        testkit::QuietConsole quiet;
        // The capture has to exist before `Open`, because the warning is logged while the service
        // starts.
        engine::LogCapture log;
        Open();
        // The damaged text must survive unchanged under the new name. Each round reuses that name,
        // so the newest damaged file replaces the one before.
        EXPECT_EQ(ReadFile("accounts.json.malformed"), damaged.text);
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "accounts.json is not readable; it was kept as"));
        const std::string fresh = ProfileId(Signup()["access_token"]);
        EXPECT_FALSE(fresh.empty());
        EXPECT_NE(fresh, id);
        // Exactly one account is stored, so neither the first account nor signups from earlier
        // rounds have come back through the journal.
        EXPECT_EQ(Stored()["accounts"].size(), 1u);
    }
}

TEST_F(LocalPublisherHandlersTest, ApprovalVerifiesTheAccountThatAskedAndDeviceCodesRunOut) {
    Open({.deviceCodeLifetime = 600});
    auto tokens = Signup();
    const std::string access = tokens["access_token"];
    const std::string id = ProfileId(access);
    // `ask` uses the account's access token, while `poll` sends the device code as its bearer.
    // That difference decides which account a request belongs to.
    auto ask = [&] { return json::parse(Call("POST", "/user/device-auth", R"({"redirect_uri":"zrt://auth"})", access).body); };
    auto poll = [&](const std::string& code) { return Call("POST", "/user/device-auth/access-token", {}, code); };

    auto first = ask();
    const std::string code = first["device_code"];
    EXPECT_EQ(json::parse(poll(code).body)["state"], "pending");
    // The approval carries no bearer: the user code in the form is all that links it to the
    // waiting device code.
    auto approved = Call("POST", "/device/approve", "user_code=" + first["user_code"].get<std::string>(), {},
                         {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(approved.status, 200);
    auto done = poll(code);
    ASSERT_EQ(done.status, 200);
    auto complete = json::parse(done.body);
    ASSERT_EQ(complete["state"], "complete");
    std::string verifiedAccess = complete["auth"]["access_token"];
    auto profile = json::parse(Call("GET", "/user/profile", {}, verifiedAccess).body);
    EXPECT_EQ(profile["id"], id) << "the approval verifies the account that asked, not a new one";
    EXPECT_EQ(profile["verified"], true);
    // Still one account after the approval, so verifying changed the existing record and did not
    // add another.
    EXPECT_EQ(Stored()["accounts"].size(), 1u);
    EXPECT_EQ(poll(code).status, 401) << "a device code completes once";

    // An unapproved code answers "expired" past its lifetime, then is forgotten.
    auto second = ask();
    // One second past the lifetime of 600. The code is still known, so a poll hears "expired" and
    // not 401, but it can no longer be approved.
    now += 601;
    EXPECT_EQ(json::parse(poll(second["device_code"]).body)["state"], "expired");
    EXPECT_EQ(Call("POST", "/device/approve", "user_code=" + second["user_code"].get<std::string>(), {},
                   {{"Content-Type", "application/x-www-form-urlencoded"}})
                  .status,
              404);
    // Now 1201 s after the code was issued, the service no longer knows it and answers as for a
    // code it never gave out.
    now += 600;
    EXPECT_EQ(poll(second["device_code"]).status, 401);
}

TEST_F(LocalPublisherHandlersTest, TheVerificationLinkIsTheServicesOwnAddressWhateverHostTheCallerNames) {
    struct Case {
        std::string publicUrl;
        std::string expected;
    } cases[] = {
        {"", "http://127.0.0.1:0"}, // not listening: the port is 0
        {"http://192.168.1.20:8750", "http://192.168.1.20:8750"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.publicUrl);
        // Each case restarts the service, because the public address is an option given at
        // construction.
        Open({.publicUrl = c.publicUrl});
        std::string access = Signup()["access_token"];
        // The `Host` header names a foreign address that must not show up in the links. A player
        // opens those links, so they may only come from the service's own settings.
        auto answer = Call("POST", "/user/device-auth", "{}", access, {{"Host", "evil.example"}});
        ASSERT_EQ(answer.status, 200);
        auto body = json::parse(answer.body);
        EXPECT_EQ(body["verification_url"], c.expected + "/device");
        EXPECT_EQ(body["verification_url_complete"], c.expected + "/device?user_code=" + body["user_code"].get<std::string>());
    }
}

TEST_F(LocalPublisherHandlersTest, TelemetryLinesAreStoredAsReceivedHoweverDeepTheyNest) {
    Open();
    // 100000 open brackets would exhaust the stack of a parser that calls itself for each level,
    // so the line has to be checked without such recursion.
    const std::string deep = R"({"event_name":"deep","v":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // `stored` is the whole log after one batch. In the second case the carriage return and the
    // blank line go and a final newline is added, while the double space and `1.50` stay. A
    // refused batch stores nothing, not even its good first line.
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string stored;
    } cases[] = {
        {"nested 100000 levels", deep + "\n", 200, deep + "\n"},
        {"kept byte for byte", "{\"event_name\":\"a\",  \"n\":1.50}\r\n\n{\"event_name\":\"b\"}", 200,
         "{\"event_name\":\"a\",  \"n\":1.50}\n{\"event_name\":\"b\"}\n"},
        {"a broken line refuses the batch", "{\"event_name\":\"a\"}\n[" + std::string(100000, '['), 400, ""},
        {"not an event", "{\"name\":\"a\"}", 400, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed and the service restarted, so each case starts from an empty log and
        // no service goes on writing to the removed file.
        fs::remove(folder.path() / "telemetry.jsonl");
        Open();
        auto answer = Call("POST", "/events", c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(ReadFile("telemetry.jsonl"), c.stored);
    }
}

TEST_F(LocalPublisherHandlersTest, TheTelemetryLogIsPrivateAndMovesAsideOnceItPassesItsSize) {
    // A log left readable by an older build is closed on start.
    std::ofstream(folder.path() / "telemetry.jsonl") << "{\"event_name\":\"old\"}\n";
    ::chmod((folder.path() / "telemetry.jsonl").c_str(), 0644);
    // Small limits make the log move aside many times in a short test: 4096 bytes per file and two
    // older files kept.
    Open({.telemetryMaxBytes = 4096, .telemetryKeep = 2});
    EXPECT_EQ(ModeOf(folder.path() / "telemetry.jsonl"), 0600u);
    // The line is 231 bytes, so a batch of two with newlines is 464 and 200 batches are 92800, far
    // more than three files of 4096 can hold.
    const std::string line = R"({"event_name":"e","account":")" + std::string(200, 'a') + "\"}";
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Call("POST", "/events", line + "\n" + line).status, 200);
    size_t total = 0;
    // The live log and both older ones must exist and be private, so the mode has to survive the
    // move and be set on each new file.
    for (const char* name : {"telemetry.jsonl", "telemetry.jsonl.1", "telemetry.jsonl.2"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(folder.path() / name));
        EXPECT_EQ(ModeOf(folder.path() / name), 0600u);
        total += fs::file_size(folder.path() / name);
    }
    EXPECT_FALSE(fs::exists(folder.path() / "telemetry.jsonl.3"));
    // A file may pass its limit by one batch at most, 2 x 231 + 2 = 464 bytes. Three files may
    // therefore hold 3 x 4560 = 13680 bytes together.
    EXPECT_LE(total, 3u * (4096u + 2u * line.size() + 2u));
}

// Hostile bodies through every handler: nested, huge and malformed (the fuzz target's
// harness, on a few fixed inputs).
TEST_F(LocalPublisherHandlersTest, EveryHandlerSurvivesNestedHugeAndMalformedBodies) {
    std::vector<std::vector<std::uint8_t>> inputs;
    // Twelve routes, four body shapes and three kinds of authorisation give 144 inputs.
    for (unsigned route = 0; route < 12; ++route)
        for (unsigned shape = 0; shape < 4; ++shape)
            for (unsigned auth : {0x00u, 0x40u, 0x80u}) {
                // Packs the choice into one byte: the route in the low four bits, the shape in the
                // next two, the authorisation in the top two. Route 5, shape 2 and 0x40 give 0x65.
                const std::uint8_t selector = static_cast<std::uint8_t>(route | (shape << 4) | auth);
                // Three bytes of depth (0x03D090 = 250000 levels), then text that is no JSON.
                inputs.push_back({selector, 8, 0, 0x03, 0xD0, 0x90, '{', '"', 0xFF, '[', '\\'});
            }
    for (const auto& in : inputs) fuzzing::PublisherRequests(in.data(), in.size());
    SUCCEED() << "the harness aborts on a broken answer";
}

// Stopping right after starting returns, also many times over.
TEST(LocalPublisherServiceLifecycle, StopRightAfterStartReturns) {
    testkit::TempFolder folder;
    // Shared between the test and the thread. If the wait below times out, the test returns while
    // the thread still runs, and the promise must outlive it.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // The thread is detached because joining it would block the test for ever if `Stop` hung. For
    // the same reason it holds its own copy of the folder path.
    std::thread([folder = folder.path(), done] {
        for (int i = 0; i < 20; ++i) {
            // A new service on the same folder in each round, so a round also shows that the one
            // before let go of what it held.
            LocalPublisherService service({.dataDir = folder});
            std::string error;
            if (!service.Start(error)) ADD_FAILURE() << error;
            service.Stop();
        }
        done->set_value();
    }).detach();
    // A guard against a hang only: the loop takes far less on any machine.
    ASSERT_EQ(finished.wait_for(std::chrono::minutes(2)), std::future_status::ready) << "Stop hangs";
}

} // namespace

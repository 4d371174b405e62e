/*
 * Checks how telemetry events are turned into JSON lines, queued, sent and taken back. Plain tests
 * cover the line format and the name catalogue. The fixture tests start a VLManager against a
 * scripted server, with a clock the test moves by hand, and compare the upload bodies with what is
 * left in the queue. Order matters: the server's answer is set before the events that trigger a
 * send, and the test waits for an upload before reading it.
 */
#include "vellora/telemetry/TelemetryManager.h"

#include "engine/core/Application.h"
#include "engine/text/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/localization/CultureInfo.h"
#include "engine/localization/LocalizationManager.h"
#include "tests/vellora/VelloraFixture.h"
#include "vellora/VLManager.h"
#include "vellora/telemetry/TelemetryEventNames.h"
#include "vellora/telemetry/TelemetryJsonHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace Vellora::Telemetry;
using testkit::ScriptedAnswer;

namespace {

// A final newline ends the last line and adds no empty one, so a body of two terminated lines
// gives two entries. The newline itself has to be checked on the body.
std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> out;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(TelemetryJsonHelperTest, FlatLineHasFixedOrderEscapesAndLeavesOutMissingMembers) {
    // The explicit length of 15 counts é as its two UTF-8 bytes. Control characters without a
    // short escape get the four-digit form, and é passes unchanged.
    EXPECT_EQ(TelemetryJsonHelper::EscapeJsonString(std::string("a\"b\\c\x01\b\t\n\f\r\x1f é", 15)),
              "a\\\"b\\\\c\\u0001\\b\\t\\n\\f\\r\\u001f é");
    TelemetryEvent e;
    e.event_name = "task.fail";
    e.key_props = {{"task_id", "7"}, {"room_code", ""}};
    e.context.ts = "100";
    e.context.game_id = "ZRT";
    e.context.country = "DE";
    // An empty property value is kept, while context members that were not set are left out;
    // key_props is written even when it is empty.
    EXPECT_EQ(TelemetryJsonHelper::ToFlatJson(e),
              R"({"event_name":"task.fail","key_props":{"task_id":"7","room_code":""},"ts":"100","game_id":"ZRT","country":"DE"})");
    e.key_props.clear();
    e.context = {};
    EXPECT_EQ(TelemetryJsonHelper::ToFlatJson(e), R"({"event_name":"task.fail","key_props":{}})");
}

TEST(TelemetryCatalogueTest, NamesAreUniqueAndPairsFollowTheDeclaredOrder) {
    const char* names[] = {
        TelemetryEventNames::LIFECYCLE_GAME_START, TelemetryEventNames::LIFECYCLE_SESSION_START,
        TelemetryEventNames::LIFECYCLE_SESSION_END, TelemetryEventNames::CORELOOP_MISSION_START,
        TelemetryEventNames::CORELOOP_MISSION_COMPLETE, TelemetryEventNames::CORELOOP_MISSION_FAIL,
        TelemetryEventNames::CORELOOP_MISSION_ABANDON, TelemetryEventNames::CORELOOP_TASK_ASSIGNED,
        TelemetryEventNames::CORELOOP_TASK_COMPLETE, TelemetryEventNames::CORELOOP_TASK_FAIL,
        TelemetryEventNames::COOPDYNAMICS_PARTY_TRY, TelemetryEventNames::COOPDYNAMICS_PARTY_CREATED,
        TelemetryEventNames::COOPDYNAMICS_PARTY_JOIN, TelemetryEventNames::COOPDYNAMICS_PARTY_LEAVE,
        TelemetryEventNames::COOPDYNAMICS_PARTY_STARTMISSION, TelemetryEventNames::VID_IDENTITY_MODAL_VIEW,
        TelemetryEventNames::VID_IDENTITY_MODAL_DISMISSED, TelemetryEventNames::VID_IDENTITY_BADGE_VIEW,
        TelemetryEventNames::VID_IDENTITY_BADGE_DISMISSED, TelemetryEventNames::VID_IDENTITY_FLOW_START,
        TelemetryEventNames::VID_IDENTITY_FLOW_RESULT, TelemetryEventNames::VID_SNAPSHOT_GET,
        TelemetryEventNames::VID_SNAPSHOT_PUSH, TelemetryEventNames::VID_SNAPSHOT_CONFLICT,
        TelemetryEventNames::OP_APP_CRASH, TelemetryEventNames::OP_APP_ERROR, TelemetryEventNames::OP_NET_DISCONNECT,
        TelemetryEventNames::CONNECTION_JOIN_FAILED, TelemetryEventNames::RUNNER_CALLBACKS};
    // Strings rather than pointers go into the set, so two constants with the same text count once
    // and shrink it.
    std::set<std::string> unique(std::begin(names), std::end(names));
    EXPECT_EQ(unique.size(), std::size(names));

    // Values are matched to the declared names by position: 3 goes to task_id, 12.5 to
    // mission_timer and mars to destination_id.
    auto pairs = MakeKeyProps(TelemetryParametersNames::CORELOOP_TASK_COMPLETE, "3", "12.5", "ABCD", "mars");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].first, "task_id");
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"mission_timer", "12.5"}));
    EXPECT_EQ(pairs[3].first, "destination_id");
}

class TelemetryManagerTest : public vellora_test::VelloraFixture {
protected:
    TelemetryManagerTest() {
        // The source reads `now` at each call, so adding to the member moves the time the manager
        // sees.
        engine::DateTime::SetUtcNowSource([this] { return engine::DateTime::FromUnixTimeSeconds(now); });
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The language tables set the culture of their language when first read (under ctest
        // the content folder is there); read them first so the culture below stays.
        engine::localization::LocalizationManager::InitializeIfNeeded();
        engine::localization::CultureInfo::SetCurrentCulture(engine::localization::CultureInfo::GetCultureInfo("de-DE"));
        server.Answer("POST", "/events", {.status = 200, .body = R"({"message":"ok"})"});
    }
    ~TelemetryManagerTest() override {
        // The current culture is shared state and would otherwise reach the tests that follow.
        engine::localization::CultureInfo::SetCurrentCulture(engine::localization::CultureInfo::InvariantCulture());
    }

    TelemetryManager& StartRoot() {
        auto* go = engine::GameObject::Create("VLManager");
        root = go->AddComponent<Vellora::Common::VLManager>();
        Frame();
        return *root->GetTelemetryManager();
    }
    std::vector<testkit::RecordedRequest> Uploads() const {
        std::vector<testkit::RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.path == "/events") out.push_back(r);
        return out;
    }
    bool WaitForUploads(size_t n) {
        return PumpUntil([&] { return Uploads().size() >= n; });
    }
    // The lines of the first upload holding `text`; empty when none came.
    std::vector<std::string> UploadWith(const std::string& text) {
        std::vector<std::string> found;
        // The result is not needed: `found` is filled by the condition itself and stays empty on a
        // timeout. The whole batch is returned, not just the matching line.
        PumpUntil([&] {
            for (auto& u : Uploads())
                if (u.body.find(text) != std::string::npos) {
                    found = Lines(u.body);
                    return true;
                }
            return false;
        });
        return found;
    }

    std::int64_t now = 1'700'000'000;
    Vellora::Common::VLManager* root = nullptr;
};

// A batch goes out when the queue reaches five: early.one, game.start and session.start make
// three, a is the fourth and stays queued over five frames, and b sends them together.
TEST_F(TelemetryManagerTest, EarlyEventsGoFirstAndTheFifthEventSendsOneBatchOfLines) {
    TelemetryManager::AddEvent("early.one", {{"k", "v"}});
    EXPECT_EQ(TelemetryManager::EarlyEventCount(), 1u);
    auto& manager = StartRoot();
    EXPECT_EQ(manager.QueuedEvents().size(), 3u); // early, game.start, session.start
    TelemetryManager::AddEvent("a");
    Frames(5);
    EXPECT_TRUE(Uploads().empty());
    TelemetryManager::AddEvent("b");
    ASSERT_TRUE(WaitForUploads(1));
    auto upload = Uploads()[0];
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.Header("Content-Type"), "application/jsonl");
    EXPECT_FALSE(upload.HasHeader("Authorization"));
    ASSERT_FALSE(upload.body.empty());
    EXPECT_EQ(upload.body.back(), '\n');
    auto lines = Lines(upload.body);
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 tests for a prefix; the members after schema_version are left open.
    EXPECT_EQ(lines[0].rfind(R"({"event_name":"early.one","key_props":{"k":"v"},"ts":"1700000000","game_id":"ZRT","game_build":"0","schema_version":"1.0",)", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(R"("event_name":"game.start","key_props":{"first_boot":"true"})"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("event_name":"session.start","key_props":{})"), std::string::npos);
    // Locale and country both follow from the de-DE culture set by the fixture.
    EXPECT_NE(lines[4].find(R"("platform":"Android","runtime_engine":"LinuxPlayer","locale":"de-DE","country":"DE"})"), std::string::npos) << lines[4];
    EXPECT_TRUE(manager.QueuedEvents().empty());
}

// Events of a failed send return in front of those queued meanwhile: five are in flight, late is
// added, and the queue ends at six with game.start first and late last.
TEST_F(TelemetryManagerTest, FailedOrOfflineBatchesGoBackToTheHeadInOrder) {
    auto& manager = StartRoot();
    server.Answer("POST", "/events", {.status = 500, .body = "{\"message\":\"down\"}"});
    for (const char* n : {"1", "2", "3"}) TelemetryManager::AddEvent(n); // 5 queued: sends
    manager.AddEventInternal("late", false, {}); // queued while the batch is in flight
    ASSERT_TRUE(WaitForUploads(1));
    ASSERT_TRUE(PumpUntil([&] { return manager.QueuedEvents().size() == 6; }));
    EXPECT_EQ(manager.QueuedEvents().front().event_name, "game.start");
    EXPECT_EQ(manager.QueuedEvents().back().event_name, "late");

    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    // Uploads already made stay in the record, so only growth from here would show a send.
    size_t before = Uploads().size();
    while (manager.QueuedEvents().size() <= TelemetryManager::MAX_QUEUED) TelemetryManager::AddEvent("fill");
    Frames(3);
    EXPECT_EQ(Uploads().size(), before); // offline: never sent, always put back
    // Filling stops once the size passes MAX_QUEUED, hence the one extra. From there a new event
    // is refused and the oldest one is kept.
    EXPECT_EQ(manager.QueuedEvents().size(), TelemetryManager::MAX_QUEUED + 1);
    TelemetryManager::AddEvent("dropped");
    EXPECT_EQ(manager.QueuedEvents().size(), TelemetryManager::MAX_QUEUED + 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "-- TelemetryManager -- Max Allowd Events, skipping"));
    EXPECT_EQ(manager.QueuedEvents().front().event_name, "game.start");
}

TEST_F(TelemetryManagerTest, SessionSurvivesThirtySecondsInTheBackgroundButNotThirtyOne) {
    auto& manager = StartRoot();
    std::string first = manager.GetSessionId();
    auto background = [&](int seconds) {
        world.SendApplicationPause(true);
        now += seconds;
        world.SendApplicationPause(false);
    };
    background(30);
    EXPECT_EQ(manager.GetSessionId(), first);
    now += 100;
    background(31);
    EXPECT_NE(manager.GetSessionId(), first);
    EXPECT_EQ(manager.GetSessionId().size(), 36u);
    // The expected 130 is the first absence of 30 plus the 100 after it; the last 31 seconds do
    // not count, as the session ends at the moment of leaving.
    auto lines = UploadWith("background_timeout");
    ASSERT_FALSE(lines.empty());
    // The session ran from its start to the last time it went to the background.
    EXPECT_NE(lines.back().find(R"("key_props":{"session_timer":"130","reason":"background_timeout"})"), std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find("\"session_id\":\"" + first + "\""), std::string::npos);
    // The new session's start event is still queued, so it did not leave with the batch that
    // closed the old session.
    EXPECT_EQ(manager.QueuedEvents().front().event_name, "session.start");
}

TEST_F(TelemetryManagerTest, QuitEndsTheSessionAndFirstBootIsOnlyTheFirstLaunch) {
    auto& manager = StartRoot();
    world.SendApplicationPause(true);
    now += 10;
    world.SendApplicationPause(false); // short absence: not the end of the session
    now += 50;
    world.SendApplicationQuit();
    auto lines = UploadWith("\"reason\":\"quit\"");
    // The events queued at the start are not in this batch, and quitting sends a single event
    // without waiting for five.
    ASSERT_EQ(lines.size(), 1u);
    // Here the absence counts, as the session went on: 10 away plus 50 after it give 60.
    EXPECT_NE(lines[0].find(R"("key_props":{"session_timer":"60","reason":"quit"})"), std::string::npos) << lines[0];
    EXPECT_EQ(engine::PlayerPrefs::GetInt("kTimesOpenedGame"), 1);
    // Copied, because the manager is destroyed before the comparison with the next launch.
    std::string player = manager.GetContextPlayerId();
    EXPECT_EQ(engine::PlayerPrefs::GetString("kZrtTelemetryPlayerId"), player);

    // A later launch of the same installation.
    engine::Object::DestroyImmediate(root->gameObject());
    auto& again = StartRoot();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("kTimesOpenedGame"), 2);
    ASSERT_GE(again.QueuedEvents().size(), 1u);
    // The first property of game.start is first_boot, which is false now that this is the second
    // launch.
    EXPECT_EQ(again.QueuedEvents()[0].key_props[0].second, "false");
    EXPECT_EQ(again.GetContextPlayerId(), player);
}

} // namespace

// The session runner between peers in one process: hosting and joining by room code, the
// map and the avatar waits, start failures and their popups, retries and time-outs.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/presentation/PlayerVisuals.h"
#include "game/player/PlayerController.h"
#include "game/session/PlayerSpawner.h"
#include "game/session/RoomCode.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <set>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using engine::LogType;
using session_test::Peers;

namespace {

// An event that was never recorded gives an empty list, so a comparison with the expected pairs
// fails with a readable difference instead of reading through null.
std::vector<std::pair<std::string, std::string>> Params(const Vellora::Telemetry::TelemetryManager::EarlyEvent* e) {
    return e ? e->parameters : std::vector<std::pair<std::string, std::string>>{};
}

TEST(SessionRunner, AHostAndTwoJoinersReachTheMapAndSeeEachOthersRecords) {
    Peers p(3);
    // A saved name of 20 characters, two bytes each in UTF-8: every peer shows its first 16.
    p.In(2, [] { Orvane::Session::PlayerProgressSystem::Instance()->savedName = "ÄäÖöÜüÉéÈèÀàÂâÊêÎîÔô"; });
    ASSERT_TRUE(p.HostAndJoin(3));
    p.c.Step(10);

    // The code is read from the host only after HostAndJoin returned and ten more steps ran, so
    // the loop below sees settled records and avatars rather than ones still arriving.
    std::string code = p.Code(0);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code[0], 'F') << "eu has the lowest ping of the service's regions";
    EXPECT_FALSE(p.Net(0)->SessionInfo().IsVisible()) << "a private game is not listed for matchmaking";

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameManager* gm = p.Manager(i);
        ASSERT_NE(gm, nullptr);
        // In runs the lambda as peer i, which is what makes the static calls here answer per peer
        // although all peers share one process. The cast gives null for any other active state, so
        // this also fails if a peer has moved on from the pregame state.
        EXPECT_NE(p.In(i, [&] { return dynamic_cast<PregameStateBehaviour*>(Orvane::Mission::MatchMachine(gm)->ActiveState()); }), nullptr);
        EXPECT_EQ(p.In(i, [] { return GameSessionRunner::IsMasterClient(); }), i == 0);
        auto* registry = p.Registry(i);
        ASSERT_NE(registry, nullptr);
        ASSERT_EQ(registry->Players.size(), 3u);
        // Sets make the check independent of the order in which each peer lists the records. A
        // duplicate name or index would collapse into one element and fail the comparison, so
        // uniqueness is tested as well.
        std::set<std::string> names;
        std::set<int> indices;
        for (auto& r : registry->Players) {
            names.insert(r.Get()->Nickname.Get().Value());
            indices.insert(r.Get()->UniqueIndex.Get());
        }
        EXPECT_EQ(names, (std::set<std::string>{"Ape0", "Ape1", "ÄäÖöÜüÉéÈèÀàÂâÊê"}));
        EXPECT_EQ(indices, (std::set<int>{0, 1, 2}));
        // Each peer expects a different level (1, 2 and 3), so a peer that took another player's
        // record for its own would be caught.
        EXPECT_EQ(p.In(i, [] { return PlayerNetworkData::Local()->PlayerLevel.Get(); }), i + 1);
        EXPECT_TRUE(p.signals[static_cast<size_t>(i)]->Task().Result());
        // Each avatar stands on the lobby point of its player's index (four points, 2 m apart).
        auto me = p.Net(i)->LocalPlayer();
        // Worked through: raw 1 gives -3, raw 2 gives -1, raw 3 gives 1 and raw 4 gives 3. The
        // remainder would send a fifth player back to -3.
        EXPECT_FLOAT_EQ(p.Net(i)->GetPlayerObject(me)->transform()->position().x, -3.0f + 2.0f * static_cast<float>((me.raw - 1) % 4));
    }

    EXPECT_EQ(p.c.log.Messages(LogType::Error), std::vector<std::string>{}) << "the content's map and missions load cleanly";
    EXPECT_EQ(p.EventNames(0), (std::vector<std::string>{"party.try", "party.created"}));
    // The try is reported before a room exists, so its room_code is empty. The created event below
    // is the one that carries the real code.
    EXPECT_EQ(Params(p.LastEvent(0, "party.try")),
              (std::vector<std::pair<std::string, std::string>>{
                  {"is_host", "true"}, {"can_create", "true"}, {"room_code", ""}, {"is_public", "false"}}));
    EXPECT_EQ(Params(p.LastEvent(0, "party.created")),
              (std::vector<std::pair<std::string, std::string>>{
                  {"visibility", "private"}, {"room_code", code}, {"is_host", "true"}, {"is_public", "false"}}));
    // A joiner reports the same first event as the host but ends with party.join instead of
    // party.created, and its parameters have no visibility entry.
    EXPECT_EQ(p.EventNames(2), (std::vector<std::string>{"party.try", "party.join"}));
    EXPECT_EQ(Params(p.LastEvent(2, "party.join")),
              (std::vector<std::pair<std::string, std::string>>{{"room_code", code}, {"is_host", "false"}, {"is_public", "false"}}));
}

// Each peer looks at the map through the world's follow camera, which its own ape places
// behind itself from the moment it is there; the copies of other players' apes take no camera.
TEST(SessionRunner, EachPeerSeesTheMapThroughTheFollowCameraItsOwnApePlaces) {
    Peers p(2);
    ASSERT_TRUE(p.HostAndJoin(2));
    p.c.Step(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A failed ASSERT inside this lambda returns from the lambda only, so the loop still goes
        // on to check the other peer.
        p.In(i, [&] {
            auto me = p.Net(i)->LocalPlayer();
            auto* follow = Orvane::Presentation::PlayerCameraFollow::Instance();
            ASSERT_NE(follow, nullptr) << "the map carries the camera rig";
            engine::render::VirtualCamera* vcam = follow->Camera();
            engine::render::CameraBrain* brain = follow->Brain();
            ASSERT_TRUE(vcam && brain);
            EXPECT_EQ(brain->liveVirtualCamera(), vcam);
            EXPECT_EQ(engine::render::Camera::main(), brain->GetComponent<engine::render::Camera>());
            // Counts the apes that belong to this peer. Without the count, a world with no ape of
            // its own would skip the distance checks and still pass.
            int placing = 0;
            for (auto* pc : engine::FindObjectsOfType<::Player::PlayerController>()) {
                const bool mine = pc->Object()->InputAuthority() == me;
                EXPECT_EQ(pc->camera.Get(), mine ? vcam : nullptr);
                if (!mine) continue;
                ++placing;
                // Two links are tested in turn: the ape moves the virtual camera to its wanted
                // position, and the brain then carries the real camera to the same place. A break
                // in either shows as its own failure.
                EXPECT_LT(engine::Vector3::Distance(vcam->transform()->position(), pc->CameraPosition()), 1e-3f);
                EXPECT_LT(engine::Vector3::Distance(brain->transform()->position(), pc->CameraPosition()), 1e-3f)
                    << "the window's camera shows the follow camera";
                EXPECT_GT(engine::Vector3::Distance(vcam->transform()->position(), pc->transform()->position()), 1.5f)
                    << "behind the ape, not inside it";
            }
            EXPECT_EQ(placing, 1);
        });
    }
}

TEST(SessionRunner, QuickMatchesFillOnePublicSession) {
    Peers p(2);
    // The peers search one after the other. The second starts only once the first has joined, so
    // there is already a public session for it to land in, and the equal session names below show
    // that it did.
    for (int i = 0; i < 2; ++i) {
        auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
        p.signals[static_cast<size_t>(i)] = signal;
        MissionSettingsSO* moon = p.Mission(i);
        p.In(i, [&] { GameSessionRunner::QuickMatch(0, moon, signal); });
        ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(i); }, 6000)) << i;
    }
    EXPECT_EQ(p.Net(0)->SessionInfo().Name(), p.Net(1)->SessionInfo().Name());
    EXPECT_TRUE(p.Net(1)->SessionInfo().IsVisible()) << "a public game stays listed";
    EXPECT_EQ(p.Registry(1)->Players.size(), 2u);
    // The first parameter of party.created is the visibility and the last one of party.join is
    // is_public, in the order the private game's test spells out in full.
    EXPECT_EQ(Params(p.LastEvent(0, "party.created"))[0], (std::pair<std::string, std::string>{"visibility", "public"}));
    EXPECT_EQ(Params(p.LastEvent(1, "party.join")).back(), (std::pair<std::string, std::string>{"is_public", "true"}));
}

TEST(SessionRunner, StartFailuresShowThePopupOfTheirReason) {
    Peers p(3);
    ASSERT_TRUE(p.HostAndJoin(1));
    struct Case {
        const char* name;
        bool host;
        bool create;
        // A string rather than a pointer like the other fields, because the last case builds its
        // code at run time from a region.
        std::string code;
        const char* body;
    };
    const Case cases[] = {
        {"no such room", false, false, "PZZZZZ", "ErrorDialog_RoomNotFound"},
        {"a typed code outside the alphabet", false, false, "AB;CD", "ErrorDialog_RoomNotFound"},
        {"a code for a region no relay serves", false, false, RoomCode::EncodeRoomCodeWithRegion("PQRSTU", "jp"),
         "ErrorDialog_InvalidRegion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The popups of earlier cases are dropped first, so the size of 1 below means exactly one
        // popup for this case.
        p.popups[1].clear();
        p.Start(1, c.host, c.create, c.code);
        ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(1); }, 600));
        // A failed start cancels its task rather than completing it with false, so code that waits
        // on the signal must handle cancellation.
        EXPECT_TRUE(p.signals[1]->Task().IsCanceled());
        ASSERT_EQ(p.popups[1].size(), 1u);
        EXPECT_EQ(p.popups[1][0].title, "Popup_GenericError");
        EXPECT_EQ(p.popups[1][0].body, c.body);
        EXPECT_EQ(p.Net(1), nullptr);
    }
    EXPECT_FALSE(p.c.log.Contains(LogType::Warning, "Failed to start session (attempt")) << "a retry time of 0 allows one attempt";

    // A room whose mission has started is closed to newcomers.
    p.In(0, [&] { p.Net(0)->SessionInfo().SetIsOpen(false); });
    // Gives the closed flag a few steps to take effect before peer 1 asks. Peer 1 then uses the
    // host's real code, so being closed is the difference between this attempt and a normal join.
    p.c.Step(5);
    p.popups[1].clear();
    p.Start(1, false, false, p.Code(0));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(1); }, 600));
    ASSERT_EQ(p.popups[1].size(), 1u);
    EXPECT_EQ(p.popups[1][0].body, "ErrorDialog_MissionStarted");

    // A full room: a session of one, taken by its host.
    p.In(0, [] { GameSessionRunner::EndSession(nullptr, false); });
    // Peer 0 needs its earlier session gone before it can be started again below, this time
    // directly through the cluster so that the player limit can be set to 1.
    p.c.Step(30);
    auto args = p.c.Args("FULL01");
    args.PlayerCount = 1;
    // Peer 2 joins through the session runner, so the hand-made room is given the version string
    // that the runner itself works out.
    args.CustomAppSettings.AppVersion = p.In(0, [] { return GameSessionRunner::GetNormalizedAppVersion(""); });
    ASSERT_TRUE(p.c.Start(0, args).Ok);
    p.popups[2].clear();
    p.Start(2, false, false, "FULL01");
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(2); }, 600));
    ASSERT_EQ(p.popups[2].size(), 1u);
    EXPECT_EQ(p.popups[2][0].body, "ErrorDialog_RoomFull");
}

TEST(SessionRunner, AttemptsRepeatOneSecondApartUntilTheRetryTimeOut) {
    Peers p(1);
    double started = p.c.Now();
    // The last argument is the retry time in seconds. Failures fall at about 0, 1 and 2 s, and one
    // near 3 s may or may not come before the limit, which is why three or four warnings are
    // accepted below.
    p.Start(0, false, false, "PNXNEX", 3);
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(0); }, 1200));
    double took = p.c.Now() - started;
    auto warnings = p.c.log.Messages(LogType::Warning);
    int retries = static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("Failed to start session (attempt") != std::string::npos;
    }));
    EXPECT_GE(retries, 3);
    EXPECT_LE(retries, 4);
    EXPECT_TRUE(p.c.log.Contains(LogType::Warning, "Failed to start session (attempt 2): GameNotFound, retrying..."));
    EXPECT_GE(took, 3.0);
    EXPECT_LT(took, 5.0);
    // The repeated failures stay in the log, and the player sees a single popup once the attempts
    // are over.
    ASSERT_EQ(p.popups[0].size(), 1u);
    EXPECT_EQ(p.popups[0][0].body, "ErrorDialog_RoomNotFound");
}

TEST(SessionRunner, AMapThatNeverLoadsEndsTheSessionAfter120Seconds) {
    Peers p(1);
    MissionSettingsSO* lost = p.In(0, [] {
        auto* m = engine::Asset::CreateInstance<MissionSettingsSO>();
        m->MapScene = "scenes/Nowhere.scene.json";
        return m;
    });
    auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    p.signals[0] = signal;
    p.In(0, [&] { GameSessionRunner::StartSession(true, true, "", 0, lost, signal, false); });
    // The session itself must come up first. From here on the only thing outstanding is the map,
    // so the wait measured below is the map's.
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Net(0) && p.Net(0)->IsRunning(); }, 600));
    // This wait is expected to run out, so its result is not asserted. At 60 steps a second it
    // covers 115 s, and the further 10 s below reach 125 s, which puts the 120 s limit between the
    // two.
    p.c.StepUntil([&] { return p.Ended(0); }, 60 * 115);
    EXPECT_FALSE(p.Ended(0)) << "still waiting before 120 s";
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(0); }, 60 * 10));
    EXPECT_TRUE(signal->Task().IsCanceled());
    EXPECT_TRUE(p.c.log.Contains(LogType::Error, "Map load time greater than 120, aborting"));
    p.c.Step(10);
    EXPECT_EQ(p.Net(0), nullptr) << "the session is ended, not left running behind the menu";
    // With no party.created after the try, telemetry does not count a session whose map never came
    // as a created party.
    EXPECT_EQ(p.EventNames(0), (std::vector<std::string>{"party.try"}));
}

TEST(SessionRunner, AnAvatarThatNeverSpawnsIsAJoinFailureAfterTenSeconds) {
    // The map, without the spawner.
    engine::SceneRegistry::Register("tests/MapWithoutSpawner", [](engine::World&, engine::Scene& scene) {
        // The real map is built and only its spawner is switched off, so the manager still appears
        // and the avatar is the one thing missing.
        engine::BuildContentScene("scenes/MoonMap.scene.json");
        for (auto* root : scene.GetRootGameObjects())
            if (auto* spawner = root->GetComponent<PlayerSpawner>()) spawner->SetEnabled(false);
    });
    Peers p(1);
    MissionSettingsSO* mission = p.In(0, [] {
        auto* m = engine::Asset::CreateInstance<MissionSettingsSO>();
        m->MapScene = "tests/MapWithoutSpawner";
        return m;
    });
    auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    p.signals[0] = signal;
    p.In(0, [&] { GameSessionRunner::StartSession(true, true, "", 0, mission, signal, false); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Manager(0) != nullptr; }, 600));
    // The ten seconds are counted from the moment the game manager exists, not from the start
    // call, so the time spent starting and loading does not blur the check.
    double mapAt = p.c.Now();
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Ended(0); }, 60 * 12));
    EXPECT_NEAR(p.c.Now() - mapAt, 10.0, 0.5);
    EXPECT_TRUE(p.c.log.Contains(LogType::Log, "GameSessionRunner: Player Spawn Timeout. Ending Session."));
    // Must be read before the wait below, which runs until the manager is gone.
    EXPECT_TRUE(p.Manager(0)->IsLeavingGame);
    p.c.StepUntil([&] { return p.Net(0) == nullptr && p.Manager(0) == nullptr; }, 120);
    EXPECT_EQ(p.Net(0), nullptr);
    EXPECT_EQ(p.Manager(0), nullptr);
    auto names = p.EventNames(0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "party.created"), 0) << "a time-out is never a successful join";
}

TEST(SessionRunner, EndingDuringTheRegionProbeStartsNothing) {
    testkit::ClusterOptions options;
    Peers p(1, options);
    // The next 20 region requests fail, which keeps the start stuck in its probe. The 90 steps
    // (1.5 s) are enough for a retry to be logged before the session is ended.
    p.c.Network().Service().FailRegionRequests(20);
    p.Start(0, true, true, "");
    p.c.Step(90);
    EXPECT_TRUE(p.c.log.Contains(LogType::Warning, "Failed to fetch regions, retrying..."));
    p.In(0, [] { GameSessionRunner::EndSession(nullptr, false); });
    // Another 15 s give a leftover retry the time to come through and start a session after all.
    // Ended, which turns true for the failed starts in the other tests, stays false here.
    p.c.Step(900);
    EXPECT_FALSE(p.Ended(0));
    EXPECT_EQ(p.Net(0), nullptr);
    EXPECT_EQ(p.EventNames(0), (std::vector<std::string>{"party.try"}));
}

TEST(SessionRunner, StartingWithoutAMissionAfterTheTutorialFliesToTheMoon) {
    Peers p(1);
    MissionSettingsSO* moon = p.Mission(0);
    MissionSettingsSO* tutorial = p.In(0, [] { return engine::Asset::CreateInstance<MissionSettingsSO>(); });
    GameSessionRunner* runner = p.Runner(0);
    runner->missionSettingTutorial = tutorial;
    runner->InitialMissionSettings = tutorial;
    runner->missionSettingMoon = nullptr;
    p.Start(0, true, true, "", 0, false);
    // Checked without stepping in between, so the mission is settled inside the start call. With
    // no moon mission to put in its place, the tutorial stays and a warning is logged.
    EXPECT_EQ(runner->InitialMissionSettings.Get(), tutorial);
    EXPECT_TRUE(p.c.log.Contains(LogType::Warning, "Mission Moon was null! Cant replace"));
    runner->missionSettingMoon = moon;
    p.Start(0, true, true, "", 0, false);
    EXPECT_EQ(runner->InitialMissionSettings.Get(), moon);
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(0); }, 6000));
}

TEST(SessionRunner, ANormalizedVersionAndTheHostMigrationTokenStaysHome) {
    struct Case {
        const char* given;
        const char* normalized;
    };
    // A missing minor part is filled with 0 and anything after the minor part is dropped, so 1.4.7
    // and 1.4.2 both become 1.4.
    for (auto c : {Case{"2", "2.0"}, Case{"1.4.7", "1.4"}, Case{"3.1", "3.1"}})
        EXPECT_EQ(GameSessionRunner::GetNormalizedAppVersion(c.given), c.normalized) << c.given;
    EXPECT_EQ(GameSessionRunner::buildCustomAppSetting("EU", "1.2.3", "").FixedRegion, "eu");

    Peers p(1);
    // The token must not leave the machine through telemetry or the log: the event carries a
    // placeholder in its place, and the log lines are searched for the real text.
    p.In(0, [&] { p.Runner(0)->OnHostMigration(nullptr, {"secret-resume-token"}); });
    const auto* e = p.LastEvent(0, "networkrunner.callbacks");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parameters[0].second, "host_migration");
    EXPECT_EQ(e->parameters[2].second, "<token>");
    for (const auto& line : p.c.log.Messages(LogType::Log)) EXPECT_EQ(line.find("secret-resume-token"), std::string::npos);
}

} // namespace

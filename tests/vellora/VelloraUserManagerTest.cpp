/*
 * Runs the account manager against a scripted server and checks how it obtains, keeps and loses
 * its tokens. A start with a stored refresh token goes to the refresh address, and one without
 * goes to the silent signup; the profile request follows and settles whether the account is
 * verified. Answers and stored credentials have to be in place before the manager is obtained,
 * since its start-up requests go out as frames are stepped. Failures show up as popups, whose
 * retries the fixture collects until a test confirms them.
 */
#include "vellora/user/VelloraUserManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "tests/vellora/VelloraFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vellora::Common;
using engine::platform::Credentials;
using testkit::Json;
using testkit::ScriptedAnswer;

namespace {

// Builds the token answer of the signup and refresh addresses. The values go in unescaped, so they
// must not contain quotes or backslashes.
std::string Tokens(const std::string& access, const std::string& refresh) {
    return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh + R"(","expires_in":3600})";
}

class VelloraUserManagerTest : public vellora_test::VelloraFixture {
protected:
    // These defaults describe a healthy server with an unverified account. A test scripts its own
    // answer for the same method and path where it needs another course.
    VelloraUserManagerTest() {
        server.Answer("POST", "/user/unverified/signup", Json(200, Tokens("acc-signup-secret", "ref-signup-secret")));
        server.Answer("GET", "/user/profile", Json(200, R"({"id":"user-1","email":"a@b.c","verified":false})"));
        server.Answer("POST", "/auth/refresh", Json(200, Tokens("acc-refreshed-secret", "ref-refreshed-secret")));
        VelloraUserManager::OnAccountStatusChangeEvent() += engine::Unowned([this] { ++events; });
    }
    // The body of this destructor runs before the base fixture's members are destroyed, so the log
    // can still be read here.
    ~VelloraUserManagerTest() override {
        // No token ever reaches the log, whatever the test did.
        for (const auto& e : log.Entries())
            for (const char* secret : {"acc-signup-secret", "ref-signup-secret", "acc-refreshed-secret",
                                       "ref-refreshed-secret", "ref-stored-secret"})
                EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
    }

    // Instance() yields a manager without the test having made one. The waits are shortened before
    // a frame is stepped, so retries after a failure follow within milliseconds; a test about the
    // waits themselves takes Instance() directly and sets its own base.
    VelloraUserManager& Start() {
        auto* account = VelloraUserManager::Instance();
        account->failureDelayMs = 1;
        account->logoutWaitMs = 5;
        return *account;
    }
    // Counts over the whole test, so a loop has to compare with a count taken earlier.
    size_t Count(const std::string& method, const std::string& path) const {
        size_t n = 0;
        for (auto& r : server.Requests()) n += r.method == method && r.path == path;
        return n;
    }

    // Raises of the account status event since the fixture was built.
    int events = 0;
};

TEST_F(VelloraUserManagerTest, FirstStartSignsUpSilentlyAndKeepsTheRefreshTokenInTheCredentialStoreOnly) {
    auto& account = Start();
    ASSERT_TRUE(PumpUntil([&] { return !account.CurrentUser().id.empty(); }));
    EXPECT_TRUE(account.IsAuthenticated());
    EXPECT_EQ(account.verificationStatus, VerificationStatus::Unverified);
    EXPECT_EQ(account.AccessToken(), "acc-signup-secret");
    EXPECT_EQ(Credentials::Read(VelloraUserManager::RefreshTokenKey()), "ref-signup-secret");
    // The refresh token belongs in the credential store, so the plain preferences must not hold a
    // copy.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("kVLAuthRefreshTokenX"));
    EXPECT_EQ(account.CurrentUser().email, "a@b.c");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The signup has nothing to send and no token yet: no body, hence no content type, and no
    // authorisation. The profile request that follows carries the new access token.
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer acc-signup-secret");
    EXPECT_EQ(events, 3); // authenticated, unverified, then the profile's verdict
}

TEST_F(VelloraUserManagerTest, StoredTokenIsRefreshedWithATimeOutAndTheVerifiedProfileIsKept) {
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
    server.Answer("GET", "/user/profile", Json(200, R"({"id":"verified-7","email":"v@x.y","verified":true})"));
    auto& account = Start();
    // The wait ends in the first frame that shows the account authenticated, and the next check
    // runs in that same frame, so the verified state has to be there by then.
    ASSERT_TRUE(PumpUntil([&] { return account.IsAuthenticated(); }));
    EXPECT_TRUE(account.IsVerified());
    EXPECT_TRUE(VelloraUserManager::IsVerifiedLocallyOnPlayerPrefs());
    // A refresh hands out a new refresh token as well, and it must replace the stored one.
    EXPECT_EQ(Credentials::Read(VelloraUserManager::RefreshTokenKey()), "ref-refreshed-secret");
    EXPECT_EQ(Count("POST", "/user/unverified/signup"), 0u);
    auto refresh = server.Requests()[0];
    EXPECT_EQ(refresh.body, R"({"refresh_token":"ref-stored-secret"})");
    EXPECT_EQ(refresh.Header("Content-Type"), "application/json");
}

TEST_F(VelloraUserManagerTest, OnlyAClientErrorLosesTheStoredAccount) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool rejected;
    };
    // Rejected means the server refused the token itself: the account is dropped and a new one
    // signed up. 429 is a client error by its number, yet it is treated like the 5xx answers, as a
    // state that passes. A broken connection and a 200 without usable tokens say nothing against
    // the stored token either, so it has to survive them.
    const Case cases[] = {
        {"400", Json(400, R"({"message":"bad"})"), true},
        {"401", Json(401, R"({"message":"expired"})"), true},
        {"403", Json(403, ""), true},
        {"500", Json(500, ""), false},
        {"503", Json(503, ""), false},
        {"429", Json(429, ""), false},
        {"dropped", {.status = 200, .body = "cut short", .dropConnection = true}, false},
        {"200 without tokens", Json(200, R"({"access_token":"","refresh_token":""})"), false},
        {"200 not json", Json(200, "<html>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
        // Set beforehand so that the rejected cases can show its removal.
        engine::PlayerPrefs::SetInt("kVLAuthVerificationX", 1);
        server.Answer("POST", "/auth/refresh", c.answer);
        // The server's request list grows over all cases, so a new signup is told by comparing
        // with this count.
        size_t signupsBefore = Count("POST", "/user/unverified/signup");
        popups.clear();
        pendingRetries.clear();
        auto& account = Start();
        if (c.rejected) {
            ASSERT_TRUE(PumpUntil([&] { return Count("POST", "/user/unverified/signup") > signupsBefore; }));
            EXPECT_FALSE(engine::PlayerPrefs::HasKey("kVLAuthVerificationX"));
            // The signup request is seen before its answer has been handled, so the stored token
            // needs a wait of its own.
            ASSERT_TRUE(PumpUntil([&] { return Credentials::Read(VelloraUserManager::RefreshTokenKey()) == "ref-signup-secret"; }));
            EXPECT_TRUE(popups.empty());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !popups.empty(); }));
            EXPECT_EQ(Credentials::Read(VelloraUserManager::RefreshTokenKey()), "ref-stored-secret");
            EXPECT_FALSE(account.IsAuthenticated());
            EXPECT_EQ(Count("POST", "/user/unverified/signup"), signupsBefore);
        }
        // Without this the next round would get the same manager back, with its start-up already
        // behind it, and the newly written token would not be tried.
        engine::Object::DestroyImmediate(account.gameObject());
    }
}

TEST_F(VelloraUserManagerTest, AnOutageShowsOnePopupAndRetriesTheSameTokenUntilTheServerIsBack) {
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
    // Two failures and then a success give three requests. The test confirms no popup, so both
    // repeats have to come from the manager's own waits, 1 ms and then 2 ms with the shortened
    // base.
    server.AnswerInTurn("POST", "/auth/refresh",
                        {Json(503, ""), Json(503, ""), Json(200, Tokens("acc-refreshed-secret", "ref-refreshed-secret"))});
    auto& account = Start();
    ASSERT_TRUE(PumpUntil([&] { return account.IsAuthenticated(); })) << "retries come without the user";
    EXPECT_EQ(Count("POST", "/auth/refresh"), 3u);
    EXPECT_EQ(popups.size(), 1u) << "one popup for the outage, not one per attempt";
    for (auto& r : server.Requests()) {
        if (r.path == "/auth/refresh") {
            EXPECT_EQ(r.body, R"({"refresh_token":"ref-stored-secret"})");
        }
    }
}

TEST_F(VelloraUserManagerTest, RetriesWaitLongerForEachFailureInARowUpToTheCap) {
    // The wait is the base doubled once per failure: 1000 * 2^5 = 32000, while 1000 * 2^6 = 64000
    // is cut to the cap of 60000. The counts 40 and 1000 would overflow an int if the doubling
    // were carried out in full, and must still give the cap.
    const std::pair<int, int> cases[] = {{0, 1000}, {1, 2000}, {2, 4000}, {5, 32000}, {6, 60000}, {40, 60000}, {1000, 60000}};
    for (auto [failures, delay] : cases) EXPECT_EQ(VelloraUserManager::RetryDelayMs(failures, 1000, 60000), delay) << failures;
    // A base of zero stays zero however often it is doubled.
    EXPECT_EQ(VelloraUserManager::RetryDelayMs(3, 0, 60000), 0);
}

// The confirm of the popup retries at once, without the growing wait.
TEST_F(VelloraUserManagerTest, ThePopupsConfirmRetriesAtOnce) {
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
    server.AnswerInTurn("POST", "/auth/refresh", {Json(503, ""), Json(200, Tokens("acc-refreshed-secret", "ref-refreshed-secret"))});
    auto* account = VelloraUserManager::Instance();
    // The large base keeps the automatic retry far outside the three frames below, so the second
    // request can be put down to the confirm.
    account->failureDelayMs = 3'600'000;
    ASSERT_TRUE(PumpUntil([&] { return !pendingRetries.empty(); }));
    Frames(3);
    EXPECT_EQ(Count("POST", "/auth/refresh"), 1u);
    ConfirmPopups();
    ASSERT_TRUE(PumpUntil([&] { return account->IsAuthenticated(); }));
    // A success ends the run of failures, so the next outage starts again from the shortest wait.
    EXPECT_EQ(account->networkFailuresInARow, 0);
}

// The popup stays the outage's: a press during a later, longer wait retries at once too, and
// the waits run on the world's clock.
TEST_F(VelloraUserManagerTest, APressDuringALaterWaitRetriesAtOnce) {
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
    server.AnswerInTurn("POST", "/auth/refresh",
                        {Json(503, ""), Json(503, ""), Json(503, ""), Json(200, Tokens("acc-refreshed-secret", "ref-refreshed-secret"))});
    auto* account = VelloraUserManager::Instance();
    account->failureDelayMs = 1000;
    // Counts attempts by their log line, which shows one as soon as it starts; the server's list
    // would show it after the request has arrived.
    auto attempts = [&] {
        auto lines = log.Messages(engine::LogType::Log);
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("-- RefreshAuthenticationToken --") != std::string::npos; });
    };
    // The first two waits (1 s, 2 s) pass on their own; the third is 4 s long.
    ASSERT_TRUE(PumpUntil([&] { return attempts() == 3 && account->networkFailuresInARow == 3; }));
    ASSERT_EQ(popups.size(), 1u);
    // The third wait is under way now, and a few frames must not be enough to end it.
    Frames(3);
    EXPECT_EQ(attempts(), 3);
    // This retry was handed over with the popup of the first failure and has to work on the wait
    // that is running now.
    ConfirmPopups();
    Frames(3);
    EXPECT_EQ(attempts(), 4) << "the press retried at once, not after the 4 s wait";
    ASSERT_TRUE(PumpUntil([&] { return account->IsAuthenticated(); }));
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(VelloraUserManagerTest, SignupAndProfileConnectionFailuresAreRetriedAfterOnePopup) {
    server.AnswerInTurn("POST", "/user/unverified/signup",
                        {{.status = 200, .dropConnection = true}, Json(200, Tokens("acc-signup-secret", "ref-signup-secret"))});
    // The second answer is a probe: the 500 must not lead to another profile request, and if it
    // did, the id user-2 would appear in the check for an empty id.
    server.AnswerInTurn("GET", "/user/profile", {Json(500, ""), Json(200, R"({"id":"user-2"})")});
    auto& account = Start();
    ASSERT_TRUE(PumpUntil([&] { return !pendingRetries.empty(); }));
    EXPECT_FALSE(account.IsAuthenticated());
    ConfirmPopups();
    // Three requests in all: the dropped signup, its repeat and one profile request.
    ASSERT_TRUE(PumpUntil([&] { return Count("GET", "/user/profile") == 1 && server.RequestCount() == 3; }));
    Frames(5);
    // A profile error that is no connection failure leaves the statuses, without a popup.
    EXPECT_TRUE(account.IsAuthenticated());
    EXPECT_TRUE(account.CurrentUser().id.empty());
    // Confirming emptied this list, so an entry here would come from a new popup.
    EXPECT_TRUE(pendingRetries.empty());
}

TEST_F(VelloraUserManagerTest, StatusSettersRaiseOneEventAndClearTheDeviceAuthorisationWhereTheyShould) {
    auto* go = engine::GameObject::Create("holder");
    server.Answer("POST", "/user/unverified/signup", Json(500, "")); // keep the start-up out of the way
    auto& account = *go->AddComponent<VelloraUserManager>();
    struct Case {
        VerificationStatus status;
        bool clears;
    };
    // Expired, Declined and Unverified end a running device authorisation, so its code and address
    // go; the other three keep them. Both are filled in anew each round because a clearing status
    // empties them. Expired comes right after Verified, so that round also checks that the stored
    // verified mark is removed.
    for (auto c : {Case{VerificationStatus::Requested, false}, Case{VerificationStatus::Pending, false},
                   Case{VerificationStatus::Verified, false}, Case{VerificationStatus::Expired, true},
                   Case{VerificationStatus::Declined, true}, Case{VerificationStatus::Unverified, true}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        account.SetDeviceCodeToken("device");
        account.verificationUrl = "https://verify";
        int before = events;
        account.SetVerificationStatus(c.status);
        EXPECT_EQ(events, before + 1);
        EXPECT_EQ(account.DeviceCodeToken().empty(), c.clears);
        EXPECT_EQ(account.VerificationUrl().empty(), c.clears);
        EXPECT_EQ(engine::PlayerPrefs::HasKey("kVLAuthVerificationX"), c.status == VerificationStatus::Verified);
    }
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "r");
    account.SetAccessToken("a");
    // Signing out clears the stored refresh token and the access token in one call, and must still
    // raise a single event.
    int before = events;
    account.SetAuthenticationStatus(AuthenticationStatus::Unauthenticated);
    EXPECT_EQ(events, before + 1);
    EXPECT_EQ(Credentials::Read(VelloraUserManager::RefreshTokenKey()), "");
    EXPECT_EQ(account.AccessToken(), "");
}

// Switching --data-dir (or publisher) and back finds each account where it was left; a token
// stored before entries were kept per folder goes to the first folder that reads it.
TEST_F(VelloraUserManagerTest, EachDataFolderAndPublisherKeepsItsOwnRefreshToken) {
    const std::string home = engine::Application::persistentDataPath();
    // Written under the bare key, without folder or publisher. The first read returns the value
    // and moves it to the entry of the current folder, which is why the bare key is empty
    // afterwards.
    Credentials::Write(VelloraUserManager::kPrefsKeyForAuthRefreshToken, "ref-stored-secret");
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "ref-stored-secret");
    EXPECT_EQ(Credentials::Read(VelloraUserManager::kPrefsKeyForAuthRefreshToken), "");

    engine::Application::SetPersistentDataPath(home + "/other");
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "") << "the old entry went to the first folder";
    VelloraUserManager::SetRefreshToken("ref-other-folder");
    // The scope is part of the entry's identity just as the folder is: the same folder reads empty
    // under another scope and finds its token again once the scope is cleared.
    VLApiUtility::Settings().accountScope = "another publisher";
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "");
    VLApiUtility::Settings().accountScope.clear();
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "ref-other-folder");

    engine::Application::SetPersistentDataPath(home);
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "ref-stored-secret");
}

TEST_F(VelloraUserManagerTest, LogoutReplacesAVerifiedAccountWithANewUnverifiedOne) {
    Credentials::Write(VelloraUserManager::RefreshTokenKey(), "ref-stored-secret");
    // The first profile belongs to the stored account, the second to the one signed up during the
    // logout.
    server.AnswerInTurn("GET", "/user/profile",
                        {Json(200, R"({"id":"verified-7","verified":true})"), Json(200, R"({"id":"fresh-8","verified":false})")});
    auto& account = Start();
    ASSERT_TRUE(PumpUntil([&] { return account.IsVerified(); }));
    auto logout = account.LogoutFromVerifiedAccount();
    auto second = account.LogoutFromVerifiedAccount(); // one runs already: nothing
    EXPECT_TRUE(second.IsCompleted());
    ASSERT_TRUE(Await(logout));
    EXPECT_FALSE(account.isLoggingOut);
    // The logout task can complete before the new account's profile has arrived, so the id is
    // waited for separately.
    ASSERT_TRUE(PumpUntil([&] { return account.CurrentUser().id == "fresh-8"; }));
    EXPECT_TRUE(account.IsAuthenticated());
    EXPECT_FALSE(account.IsVerified());
    EXPECT_EQ(Credentials::Read(VelloraUserManager::RefreshTokenKey()), "ref-signup-secret");
    // Two logout calls were made, and a single new account may come of them.
    EXPECT_EQ(Count("POST", "/user/unverified/signup"), 1u);
}

} // namespace

/*
 * Checks how requests to the publisher are built, addressed, sent and cancelled, and which links
 * count as the publisher's own. A request that is sent runs through the fixture's request loop,
 * then is judged by what the scripted server recorded or by the state it ends in. Settings and
 * prefix are mutable state reached through static accessors, so the order of statements in the
 * host tests matters. A loopback base URL overrides the domain while it is set, which is why those
 * tests clear it first.
 */
#include "vellora/rest/VLApiUtility.h"

#include "engine/localization/LocalizationManager.h"
#include "tests/vellora/VelloraFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Vellora::Common;
using testkit::ScriptedAnswer;

namespace {

class VLApiUtilityTest : public vellora_test::VelloraFixture {
protected:
    // Sends `request` through the request loop and returns what the server saw.
    testkit::RecordedRequest SendAndRecord(engine::web::WebRequest& request) {
        // Counted before sending, so the wait is for one request more than earlier calls left:
        // with 3 recorded it waits for the fourth. The last entry is then this request, as long as
        // nothing else sends meanwhile.
        size_t before = server.RequestCount();
        auto task = RunRequest(request);
        EXPECT_TRUE(Await(task));
        EXPECT_TRUE(server.WaitForRequests(before + 1));
        return server.Requests().back();
    }
};

TEST_F(VLApiUtilityTest, BodiesAndContentTypeFollowMethodAndData) {
    server.Answer("POST", "/x", {.status = 200, .body = "{}"});
    server.Answer("GET", "/x", {.status = 200, .body = "{}"});
    struct Case {
        const char* method;
        std::optional<nlohmann::json> data;
        bool expectBody;
        const char* body;
    };
    // Null members are dropped, yet an object left with none is still sent as "{}" with a content
    // type; only an absent value sends no body. Zero and the empty string are kept. Keys come out
    // sorted because nlohmann::json stores objects in an ordered map.
    const Case cases[] = {
        {"POST", nlohmann::json{{"a", nullptr}, {"b", nullptr}}, true, "{}"},
        {"POST", std::nullopt, false, ""},
        {"POST", nlohmann::json{{"refresh_token", "r"}, {"gone", nullptr}, {"zero", 0}, {"empty", ""}}, true,
         R"({"empty":"","refresh_token":"r","zero":0})"},
        {"GET", nlohmann::json{{"a", 1}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.data ? c.data->dump() : "none"));
        auto request = VLApiUtility::CreateRequest("/x", c.method, c.data);
        auto seen = SendAndRecord(*request);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.HasHeader("Content-Type"), c.expectBody);
        if (c.expectBody) {
            EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        }
        EXPECT_FALSE(seen.HasHeader("Authorization"));
    }
    // Data on a GET is no error: the body is left out and the log says so, with the full URL.
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Ignoring request body for GET request: " + server.Url("/x")));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Body URL request: " + server.Url("/x") + " and method POST"));
}

TEST_F(VLApiUtilityTest, AuthenticatedRequestCarriesBearerAndDefaultTimeout) {
    server.Answer("GET", "/user/profile", {.status = 200, .body = "{}"});
    auto request = VLApiUtility::CreateAuthenticatedRequest("/user/profile", "tok-123", "GET", std::nullopt);
    EXPECT_EQ(request->timeout(), 30);
    auto seen = SendAndRecord(*request);
    EXPECT_EQ(seen.Header("Authorization"), "Bearer tok-123");
    // An empty token is not refused; the header is still set, with nothing after the space. This
    // request is only inspected, never sent.
    auto empty = VLApiUtility::CreateAuthenticatedRequest("/user/profile", "", "GET", std::nullopt);
    EXPECT_EQ(empty->GetRequestHeader("Authorization"), "Bearer ");
}

TEST_F(VLApiUtilityTest, HostsAreLabelPrefixAndDomainUnlessLoopbackIsSet) {
    VLApiUtility::Settings().loopbackBaseUrl.clear();
    EXPECT_FALSE(VLApiUtility::IsConfigured());
    // The domain brings its own leading dot, because the parts are joined with nothing between
    // them: "media" + "-dev" + ".publisher.example".
    VLApiUtility::Settings().domain = ".publisher.example";
    EXPECT_EQ(VLApiUtility::VLAPIBaseUrl(), "https://api.publisher.example");
    EXPECT_EQ(VLApiUtility::VLAPIBaseUrlTelemetry(), "https://telemetry.publisher.example");
    VLApiUtility::VLPPREFIX() = "-dev";
    EXPECT_EQ(VLApiUtility::VLAPIBaseUrlMedia(), "https://media-dev.publisher.example");
    EXPECT_EQ(VLApiUtility::CreateRequest("/user/profile", "GET", std::nullopt)->url(),
              "https://api-dev.publisher.example/user/profile");

    // Plain http only ever to loopback: a production host is never downgraded.
    for (const char* bad : {"http://example.org", "http://127.0.0.1.example.org:80", "ftp://127.0.0.1", "127.0.0.1:80",
                            "http://127.0.0.1/path"}) {
        // In turn: a foreign host, a loopback address that only begins a longer name, another
        // scheme, no scheme, and a path after the port.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(VLApiUtility::SetLoopbackBaseUrl(bad));
    }
    // A refused value leaves the settings as they were.
    EXPECT_EQ(VLApiUtility::VLAPIBaseUrl(), "https://api-dev.publisher.example");
    // The trailing slash is accepted and dropped, so appending "/x" gives no double slash.
    ASSERT_TRUE(VLApiUtility::SetLoopbackBaseUrl("http://127.0.0.1:5/"));
    EXPECT_EQ(VLApiUtility::VLAPIBaseUrlMedia(), "http://127.0.0.1:5");
}

// Links from web answers open only on the publisher's own hosts.
TEST_F(VLApiUtilityTest, OnlyLinksOnThePublishersHostsCountAsItsLinks) {
    // With an empty domain the bare label "api" would itself look like a publisher host, so both
    // settings are emptied to test that case.
    VLApiUtility::Settings().loopbackBaseUrl.clear();
    VLApiUtility::Settings().domain.clear();
    EXPECT_FALSE(VLApiUtility::IsPublisherLink("https://api/approve")) << "nothing is the publisher's while none is set";
    VLApiUtility::Settings().domain = ".publisher.example";
    // Scheme and whole host must match: a right beginning with another ending, a user part or an
    // explicit port is enough to refuse.
    const std::pair<const char*, bool> configured[] = {
        {"https://api.publisher.example/device?user_code=AB", true},
        {"https://media.publisher.example/x", true},
        {"http://api.publisher.example/device", false},
        {"https://api.publisher.example.evil.org/device", false},
        {"https://user@api.publisher.example/device", false},
        {"https://api.publisher.example:8443/device", false},
        {"https://elsewhere.example/device", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [link, ok] : configured) EXPECT_EQ(VLApiUtility::IsPublisherLink(link), ok) << link;
    ASSERT_TRUE(VLApiUtility::SetLoopbackBaseUrl("http://127.0.0.1:5/"));
    EXPECT_TRUE(VLApiUtility::IsPublisherLink("http://127.0.0.1:5/device?user_code=AB"));
    // The port counts too: 6 is not the 5 just set.
    EXPECT_FALSE(VLApiUtility::IsPublisherLink("http://127.0.0.1:6/device"));
    EXPECT_FALSE(VLApiUtility::IsPublisherLink("https://api.publisher.example/device")) << "the local service stands in";
}

TEST_F(VLApiUtilityTest, CancellationAbortsTheRequestAndCancelsTheLoop) {
    // Far later than any wait here: only the abort can end it (the server's stop cuts it short).
    server.Answer("GET", "/slow", {.status = 200, .body = "late", .delay = std::chrono::seconds(120)});
    auto request = VLApiUtility::CreateRequest("/slow", "GET", std::nullopt);
    engine::CancellationTokenSource cts;
    auto task = RunRequest(*request, cts.Token());
    // Lets the loop get going first, so the cancel meets a running request, unlike the second half
    // below.
    Frames(2);
    cts.Cancel();
    ASSERT_TRUE(Await(task));
    // The two outcomes differ: the task counts as cancelled, while the aborted request itself
    // reports a connection error.
    EXPECT_EQ(task.Status(), engine::TaskStatus::Canceled);
    EXPECT_EQ(request->result(), engine::web::WebRequestResult::ConnectionError);

    engine::CancellationTokenSource already;
    already.Cancel();
    auto unsent = VLApiUtility::CreateRequest("/slow", "GET", std::nullopt);
    auto none = RunRequest(*unsent, already.Token());
    // A token cancelled beforehand finishes the task within the call, so no frame has to run.
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_EQ(none.Status(), engine::TaskStatus::Canceled);
}

TEST_F(VLApiUtilityTest, RetryPopupTranslatesItsTermsAndRetriesOnConfirm) {
    int retried = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retried; });
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0],
              engine::localization::LocalizationManager::GetTranslation("popup_network_down_title").value_or("?"));
    // Showing the popup must not retry by itself; only the confirmation runs the callback.
    EXPECT_EQ(retried, 0);
    ConfirmPopups();
    EXPECT_EQ(retried, 1);
}

} // namespace

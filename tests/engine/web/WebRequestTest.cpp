/*
 * Runs WebRequest against HTTP servers on loopback and checks what callers see: result kinds,
 * error texts, headers, bodies, progress and completion. A test scripts the server's answers
 * first, then builds and sends requests, and steps world frames until they are done. The stepping
 * is essential, because an answer waits in the world's main-thread queue and changes the request
 * only when the world pumps. What went out is checked from the requests the server recorded. The
 * last test joins a request to a coroutine whose owner may be destroyed before the answer arrives.
 */
#include "engine/web/WebRequest.h"

#include "engine/web/DownloadedTexture.h"

#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/core/OperationTask.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine::web;
using testkit::LoopbackHttpServer;
using testkit::ScriptedAnswer;
using Clock = std::chrono::steady_clock;

namespace {

// Joins a world, whose frames deliver the outcomes, with a server that gives the answers. Tests
// must wait through Await or AwaitAll, since sleeping alone would leave finished requests
// undelivered.
class WebRequestTest : public testkit::WorldFixture {
protected:
    // Steps frames until every request is done; false when `limit` (a failure guard) passes first.
    bool AwaitAll(std::initializer_list<WebRequest*> requests, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        auto deadline = Clock::now() + limit;
        for (;;) {
            // The frame comes before the check, so a call steps at least one frame even if the
            // requests are already done, and requests that finish in the last frame still count.
            Frame();
            bool all = true;
            for (auto* r : requests) all = all && r->isDone();
            if (all) return true;
            if (Clock::now() > deadline) return false;
            // Gives the transfer time to move on between frames without spinning a core.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool Await(WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        return AwaitAll({&request}, limit);
    }

    // A proxy named in the environment must not stand between the tests and loopback.
    testkit::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    // Declared after noProxy, so the server starts with the variable already in place and is
    // destroyed before it; both go before the base fixture does.
    LoopbackHttpServer server;
};

TEST_F(WebRequestTest, StatusCodesGiveTheirResultKinds) {
    struct Case {
        int status;
        WebRequestResult result;
        const char* error;
    };
    const Case cases[] = {
        {200, WebRequestResult::Success, ""},
        {201, WebRequestResult::Success, ""},
        {204, WebRequestResult::Success, ""},
        {302, WebRequestResult::Success, ""}, // no Location: the redirect answer is the answer
        {399, WebRequestResult::Success, ""},
        {400, WebRequestResult::ProtocolError, "HTTP/1.1 400 Bad Request"},
        {401, WebRequestResult::ProtocolError, "HTTP/1.1 401 Unauthorized"},
        {404, WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
        {500, WebRequestResult::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
        {503, WebRequestResult::ProtocolError, "HTTP/1.1 503 Service Unavailable"},
    };
    // Keeps the requests alive while they run together; index i here matches index i in the case
    // table.
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (const auto& c : cases) {
        std::string path = "/status/" + std::to_string(c.status);
        // A 204 answer carries no body in HTTP, so that case is scripted empty and expected empty
        // below.
        server.Answer("GET", path, {.status = c.status, .body = c.status == 204 ? "" : "answer " + path});
        requests.push_back(WebRequest::Get(server.Url(path)));
        requests.back()->SendWebRequest();
    }
    // Waiting for one request steps the world for the others as well, so later iterations often
    // find theirs done after a single frame.
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto& c = cases[i];
        auto& r = *requests[i];
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(Await(r));
        EXPECT_EQ(r.responseCode(), c.status);
        EXPECT_EQ(r.result(), c.result) << WebRequestResultName(r.result());
        EXPECT_EQ(r.error(), c.error);
        // The body is kept whatever the status: error answers carry their explanation.
        EXPECT_EQ(r.downloadText(), c.status == 204 ? "" : "answer /status/" + std::to_string(c.status));
    }
}

TEST_F(WebRequestTest, SendsMethodHeadersAndBodiesAsBuilt) {
    auto json = WebRequest::Post(server.Url("/user/device-auth?platform=steam&id=a%20b"),
                                 R"({"redirect_uri":"zrt://auth"})", "application/json");
    json->SetRequestHeader("Authorization", "Bearer secret-token-123");
    // Built through the constructor instead of a factory, so it has neither a body nor a content
    // type; the checks below expect that none is made up for it.
    auto bare = std::make_unique<WebRequest>(server.Url("/user/unverified/signup"), "POST");
    auto form = WebRequest::PostForm(server.Url("/form"), {{"a b", "c&d"}, {"e", "#"}});
    auto put = WebRequest::Put(server.Url("/user/cloud-save"), {0, 1, 2, 255}, "application/octet-stream");
    auto del = WebRequest::Delete(server.Url("/thing/7"));
    auto get = WebRequest::Get(server.Url("/user/profile"));
    for (auto* r : {json.get(), bare.get(), form.get(), put.get(), del.get(), get.get()}) r->SendWebRequest();
    ASSERT_TRUE(AwaitAll({json.get(), bare.get(), form.get(), put.get(), del.get(), get.get()}));
    // Makes sure the server has recorded all six requests before the list is copied.
    ASSERT_TRUE(server.WaitForRequests(6));

    // The six run at once and may arrive in any order, so they are looked up by path. This works
    // only while each path is used once, as a repeat would overwrite the earlier entry.
    std::map<std::string, testkit::RecordedRequest> byPath;
    for (auto& r : server.Requests()) byPath[r.path] = r;
    auto& j = byPath.at("/user/device-auth");
    EXPECT_EQ(j.method, "POST");
    EXPECT_EQ(j.query, "platform=steam&id=a%20b");
    EXPECT_EQ(j.Header("Content-Type"), "application/json");
    EXPECT_EQ(j.Header("Authorization"), "Bearer secret-token-123");
    EXPECT_EQ(j.body, R"({"redirect_uri":"zrt://auth"})");
    // With an Expect header the client could hold back the body until the server sent an interim
    // answer; here the body must go without that step.
    EXPECT_FALSE(j.HasHeader("Expect"));

    auto& b = byPath.at("/user/unverified/signup");
    EXPECT_EQ(b.method, "POST");
    EXPECT_EQ(b.body, "");
    EXPECT_FALSE(b.HasHeader("Content-Type"));

    auto& f = byPath.at("/form");
    EXPECT_EQ(f.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Names and values are encoded separately and then joined, so the "&" inside "c&d" becomes
    // "%26" and cannot be taken for a field separator.
    EXPECT_EQ(f.body, "a+b=c%26d&e=%23");

    auto& p = byPath.at("/user/cloud-save");
    EXPECT_EQ(p.method, "PUT");
    // The explicit length keeps the leading zero byte, which would otherwise make the expected
    // string empty.
    EXPECT_EQ(p.body, std::string("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(p.Header("Content-Type"), "application/octet-stream");

    EXPECT_EQ(byPath.at("/thing/7").method, "DELETE");
    EXPECT_EQ(byPath.at("/user/profile").method, "GET");
    EXPECT_FALSE(byPath.at("/user/profile").HasHeader("Content-Type"));

    // Nothing of the exchange reached the log.
    for (auto& e : log.Entries()) {
        // One marker each from a header, a query and a body, so that a leak from any of the three
        // places shows up in the log entries.
        EXPECT_EQ(e.message.find("secret-token-123"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("platform=steam"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("redirect_uri"), std::string::npos) << e.message;
    }
}

TEST_F(WebRequestTest, ResponseHeadersAndBytes) {
    // Holds NUL bytes, so the length is spelled out: 8 bytes of signature, 4 of chunk length and 4
    // of "IHDR" make 16.
    std::string binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    server.Answer("GET", "/media", {.body = binary, .contentType = "image/png", .headers = {{"X-Trace", "t1"}}});
    auto r = WebRequest::Get(server.Url("/media"));
    r->SendWebRequest();
    ASSERT_TRUE(Await(*r));
    EXPECT_EQ(r->result(), WebRequestResult::Success);
    ASSERT_EQ(r->downloadData().size(), binary.size());
    // Compared as unsigned bytes: where char is signed, 0x89 would be -119 on one side and 137 on
    // the other.
    EXPECT_TRUE(std::equal(binary.begin(), binary.end(), r->downloadData().begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    // Lookup ignores the case of header names, the map finds them in lower case, and a missing
    // header reads as an empty string.
    EXPECT_EQ(r->GetResponseHeader("content-type"), "image/png");
    EXPECT_EQ(r->GetResponseHeader("X-TRACE"), "t1");
    EXPECT_EQ(r->GetResponseHeaders().count("x-trace"), 1u);
    EXPECT_EQ(r->GetResponseHeader("Missing"), "");
}

TEST_F(WebRequestTest, ConnectionFailures) {
    // Far later than the time-out: only the time-out can end it (the server's stop cuts it short).
    server.Answer("GET", "/slow", {.body = "late", .delay = std::chrono::seconds(120)});
    server.Answer("GET", "/drop", {.body = "never all of it", .dropConnection = true});
    // A port with no listener is obtained by starting a server, noting its port and letting the
    // scope destroy it.
    int closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    auto timedOut = WebRequest::Get(server.Url("/slow"));
    // The time-out is in seconds. The check below asks for at least 900 ms, which leaves 100 ms
    // for timer granularity.
    timedOut->SetTimeout(1);
    auto dropped = WebRequest::Get(server.Url("/drop"));
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/x");
    // A scheme other than http or https must fail as a connection error with response code 0, and
    // must not turn up at the server as a path either.
    auto notWeb = WebRequest::Get("file:///etc/passwd");
    // Taken before the sends, so the measured span covers the whole time-out.
    auto started = Clock::now();
    for (auto* r : {timedOut.get(), dropped.get(), refused.get(), notWeb.get()}) r->SendWebRequest();
    ASSERT_TRUE(AwaitAll({timedOut.get(), dropped.get(), refused.get(), notWeb.get()}));

    EXPECT_EQ(timedOut->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(timedOut->error(), "Request timeout");
    auto took = Clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(900));

    EXPECT_EQ(dropped->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(dropped->error(), "Connection closed before the answer was complete");
    EXPECT_EQ(refused->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(refused->error(), "Cannot connect to destination host");
    EXPECT_EQ(notWeb->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(notWeb->responseCode(), 0);
    for (auto& rec : server.Requests()) EXPECT_NE(rec.path, "/etc/passwd");
}

TEST_F(WebRequestTest, AnUntrustedCertificateIsRefused) {
    // A second server that speaks TLS with a certificate no authority has signed; the fixture's
    // own server takes no part here.
    LoopbackHttpServer secure(testkit::LoopbackTls::SelfSigned);
    secure.Answer("GET", "/user/profile", {.body = "{}"});
    auto r = WebRequest::Get(secure.Url("/user/profile"));
    r->SetRequestHeader("Authorization", "Bearer must-not-leave");
    r->SendWebRequest();
    ASSERT_TRUE(Await(*r));
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(r->error(), "Unable to complete SSL connection");
    // The handshake fails before HTTP begins, so the server sees no request and the Authorization
    // header is not sent.
    EXPECT_EQ(secure.RequestCount(), 0u);
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToTheLimit) {
    server.Answer("GET", "/old", {.status = 302, .headers = {{"Location", "/new"}}});
    server.Answer("GET", "/new", {.body = "moved here"});
    auto followed = WebRequest::Get(server.Url("/old"));
    auto kept = WebRequest::Get(server.Url("/old"));
    // A limit of 0 hands back the 302 itself with its Location readable, while the other request,
    // left at the default limit, ends at /new with 200.
    kept->SetRedirectLimit(0);
    followed->SendWebRequest();
    kept->SendWebRequest();
    ASSERT_TRUE(AwaitAll({followed.get(), kept.get()}));
    EXPECT_EQ(followed->responseCode(), 200);
    EXPECT_EQ(followed->downloadText(), "moved here");
    EXPECT_EQ(kept->responseCode(), 302);
    EXPECT_EQ(kept->GetResponseHeader("Location"), "/new");
}

TEST_F(WebRequestTest, AbortEndsTheRequestAtOnce) {
    server.Answer("GET", "/slow", {.body = "late", .delay = std::chrono::milliseconds(300)});
    auto r = WebRequest::Get(server.Url("/slow"));
    auto op = r->SendWebRequest();
    // Waits until the server has the request, so that the abort hits a running exchange and not
    // one still to be sent. The 300 ms delay leaves room for the checks before the answer.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_FALSE(r->isDone());
    r->Abort();
    // No frame is stepped in between: Abort itself completes both the request and its operation,
    // without waiting for the pump.
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    // The answer that comes later changes nothing.
    ASSERT_TRUE(server.WaitForAnswers(1));
    // Gives a late delivery several pumps in which it could wrongly replace the abort's outcome.
    Frames(5);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_TRUE(r->downloadData().empty());
    r->Abort(); // a second abort does nothing

    // Disposing of a running request is an abort as well.
    auto running = WebRequest::Get(server.Url("/slow"));
    running->SendWebRequest();
    // Nothing is asserted after this; the check is that the destruction and the fixture's teardown
    // get through with the exchange still open.
    running.reset();
}

// What a game sends as it quits (its last telemetry) reaches the server before the world
// ends; an answer that does not come in the bounded wait does not hold the quit.
TEST_F(WebRequestTest, AWorldShuttingDownWaitsABoundedTimeForItsRequestsToFinish) {
    server.Answer("POST", "/events", {.body = "stored"});
    // The 60 s delay is twice the 30 s limit checked below, so a shutdown that waited for this
    // answer would fail the test.
    server.Answer("POST", "/stalled", {.delay = std::chrono::seconds(60)});
    auto last = WebRequest::Post(server.Url("/events"), "last words", "text/plain");
    last->SendWebRequest();
    auto stalled = WebRequest::Post(server.Url("/stalled"), "never answered", "text/plain");
    stalled->SendWebRequest();
    const auto started = Clock::now();
    // Called by hand, so that it can be timed and the server can be inspected while it still
    // exists.
    world.Shutdown();
    // Far above the bound; only a wait without one gets here.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
    // Body and path are both compared, because a request that arrived without its text would not
    // have delivered the message.
    bool arrived = false;
    for (const auto& r : server.Requests()) arrived = arrived || (r.path == "/events" && r.body == "last words");
    EXPECT_TRUE(arrived);
}

TEST_F(WebRequestTest, CompletionArrivesOnTheWorldsThreadInItsPump) {
    server.Answer("GET", "/quick", {.body = "ok"});
    auto r = WebRequest::Get(server.Url("/quick"));
    auto op = r->SendWebRequest();
    std::thread::id completedOn;
    // -1 marks that the callback has not run; the check for 0 or more at the end relies on it.
    int frameAtCompletion = -1;
    op->OnCompleted([&](engine::AsyncOperation&) {
        completedOn = std::this_thread::get_id();
        frameAtCompletion = world.time().frameCount;
    });
    // The answer is in (its delivery waits in the world's queue), but nothing changes until
    // the world pumps.
    auto deadline = Clock::now() + std::chrono::seconds(60); // a failure guard only
    // Only sleeps and steps no frame, so the delivery stays queued and the state before the pump
    // can be observed.
    while (world.mainThread().PendingCount() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(world.mainThread().PendingCount(), 0u);
    // A queued delivery is not yet visible: the request still reports InProgress until Await steps
    // the first frame.
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(r->result(), WebRequestResult::InProgress);
    ASSERT_TRUE(Await(*r));
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_GE(frameAtCompletion, 0);
    EXPECT_EQ(op->status(), engine::AsyncOperation::Status::Succeeded);
}

TEST_F(WebRequestTest, ResponseSizeCapStopsBeforeKeepingTheBytes) {
    server.Answer("GET", "/big.png", {.body = std::string(5000, 'x'), .contentType = "image/png"});
    server.Answer("GET", "/small.png", {.body = std::string(500, 'x'), .contentType = "image/png"});
    // Compressed on the wire to far below the cap; the cap counts what it unpacks to.
    server.Answer("GET", "/bomb", {.body = std::string(100000, 'x'), .contentType = "text/plain"});
    // The second argument caps the body at 1000 bytes: 5000 is over it, 500 is under it, and the
    // 100000 of /bomb are over it only once unpacked.
    auto big = WebRequest::GetTexture(server.Url("/big.png"), 1000);
    auto small = WebRequest::GetTexture(server.Url("/small.png"), 1000);
    auto bomb = WebRequest::GetTexture(server.Url("/bomb"), 1000);
    for (auto* r : {big.get(), small.get(), bomb.get()}) r->SendWebRequest();
    ASSERT_TRUE(AwaitAll({big.get(), small.get(), bomb.get()}));
    for (auto* r : {big.get(), bomb.get()}) {
        EXPECT_EQ(r->result(), WebRequestResult::DataProcessingError);
        EXPECT_EQ(r->error(), "The answer exceeds the size limit");
        EXPECT_TRUE(r->downloadData().empty());
        // The count stays within the cap too, so the transfer is cut off at the limit instead of
        // being measured after it has all arrived.
        EXPECT_LE(r->downloadedBytes(), 1000u);
    }
    // Shows that the answer really travelled compressed; without that, this case would only repeat
    // the one for /big.png.
    EXPECT_FALSE(bomb->GetResponseHeader("Content-Encoding").empty());
    EXPECT_EQ(small->result(), WebRequestResult::Success);
    EXPECT_EQ(small->downloadData().size(), 500u);
}

TEST_F(WebRequestTest, ADownloadedTextureIsDecodedWithinItsSize) {
    engine::render::Texture2D image(3, 2);
    // Marks one corner of the 3 by 2 image, so that reading the same pixel back after encoding,
    // download and decoding shows it kept its place and colour.
    image.SetPixel(2, 1, engine::Color(1, 0, 0, 1));
    auto png = image.EncodeToPNG();
    server.Answer("GET", "/ok.png", {.body = std::string(png.begin(), png.end()), .contentType = "image/png"});
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 leaves a readable
    // size of 3 by 2 but no pixel data.
    server.Answer("GET", "/broken.png", {.body = std::string(png.begin(), png.begin() + 40), .contentType = "image/png"});
    server.Answer("GET", "/missing.png", {.status = 404});
    auto ok = WebRequest::GetTexture(server.Url("/ok.png"));
    auto broken = WebRequest::GetTexture(server.Url("/broken.png"));
    auto missing = WebRequest::GetTexture(server.Url("/missing.png"));
    for (auto* r : {ok.get(), broken.get(), missing.get()}) r->SendWebRequest();
    ASSERT_TRUE(AwaitAll({ok.get(), broken.get(), missing.get()}));

    std::string error;
    auto texture = DownloadedTexture(*ok, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->GetPixel32(2, 1).r, 255);
    // The same bytes passed without the third argument; with a limit of 2, the width of 3 is too
    // large.
    EXPECT_FALSE(DownloadedTexture(*ok, error, 2)) << "wider than the allowed size";
    EXPECT_FALSE(error.empty());
    // Cleared before each further call, so that a text left by the previous failure cannot satisfy
    // the next check.
    error.clear();
    EXPECT_FALSE(DownloadedTexture(*broken, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // When the request itself failed, its own error text is passed on instead of a decoding error.
    EXPECT_FALSE(DownloadedTexture(*missing, error));
    EXPECT_EQ(error, "HTTP/1.1 404 Not Found");
}

TEST_F(WebRequestTest, ProgressCountsUploadAndDownload) {
    // 300 * 1024 is 307200 bytes up, and half of that, 153600, comes down. Different sizes keep
    // the two counters from being mixed up unnoticed.
    const size_t size = 300 * 1024;
    server.Answer("PUT", "/upload", {.status = 201, .body = std::string(size / 2, 'd')});
    auto r = WebRequest::Put(server.Url("/upload"), std::vector<std::uint8_t>(size, 7), "application/octet-stream");
    // Before the send both fractions are 0, not undefined, although no total is known yet.
    EXPECT_EQ(r->uploadProgress(), 0.0f);
    EXPECT_EQ(r->downloadProgress(), 0.0f);
    r->SendWebRequest();
    ASSERT_TRUE(Await(*r));
    EXPECT_EQ(r->result(), WebRequestResult::Success);
    EXPECT_EQ(r->uploadedBytes(), size);
    EXPECT_EQ(r->downloadedBytes(), size / 2);
    EXPECT_EQ(r->uploadProgress(), 1.0f);
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(server.Requests()[0].body.size(), size);
}

TEST_F(WebRequestTest, MisuseIsRefused) {
    auto r = WebRequest::Get(server.Url("/x"));
    // A line break in a value would end the header and start a second one, so it is refused when
    // the header is set, before anything is sent.
    EXPECT_THROW(r->SetRequestHeader("X-Bad", "a\r\nInjected: 1"), engine::ArgumentException);
    EXPECT_THROW(r->SetRequestHeader("Bad Name", "v"), engine::ArgumentException);
    EXPECT_THROW(r->SetMethod("GE T"), engine::ArgumentException);
    EXPECT_THROW(r->SetTimeout(-1), engine::ArgumentOutOfRangeException);
    // From here on the request is fixed: a second send or a late header raises
    // InvalidOperationException, a different type from the argument errors above.
    r->SendWebRequest();
    EXPECT_THROW(r->SendWebRequest(), engine::InvalidOperationException);
    EXPECT_THROW(r->SetRequestHeader("X-Late", "v"), engine::InvalidOperationException);
    ASSERT_TRUE(Await(*r));

    // Without a world's main-thread context there is nowhere to hand the outcome to.
    std::thread([&] {
        auto orphan = WebRequest::Get(server.Url("/x"));
        EXPECT_THROW(orphan->SendWebRequest(), engine::InvalidOperationException);
    }).join();
}

} // namespace

namespace {
// A behaviour whose coroutine touches its own member after an await, so resuming it after
// destruction would use a dead object.
class Fetcher : public engine::Behaviour {
public:
    int answers = 0;
    // Both arguments are shared pointers taken by value: the coroutine holds its own references,
    // and the flag can still be read once the behaviour is gone.
    engine::Task<> AwaitAnswer(std::shared_ptr<WebRequestAsyncOperation> operation, std::shared_ptr<bool> resumed) {
        co_await engine::ToTask(operation);
        ++answers; // a use of the object after the await
        *resumed = true;
    }
};
} // namespace

TEST_F(WebRequestTest, AnAwaitOfAnObjectDestroyedDuringTheRequestDoesNotResume) {
    server.Answer("GET", "/quick", {.body = "ok"});
    // The living case is the control: it shows that the await does resume normally, so the missing
    // resumption in the other pass means something.
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "alive");
        auto* fetcher = engine::GameObject::Create("fetcher")->AddComponent<Fetcher>();
        auto request = WebRequest::Get(server.Url("/quick"));
        auto resumed = std::make_shared<bool>(false);
        engine::Task<> task = fetcher->AwaitAnswer(request->SendWebRequest(), resumed);
        // The answer reaches the request in a later pump: the object goes first.
        if (destroyed) engine::Object::DestroyImmediate(fetcher->gameObject());
        ASSERT_TRUE(Await(*request));
        // Extra frames, so that a resumption queued behind the request's completion would have run
        // before the flag is read.
        Frames(2);
        EXPECT_EQ(request->result(), WebRequestResult::Success);
        EXPECT_EQ(*resumed, !destroyed);
        // The task of a destroyed owner ends as cancelled instead of staying pending, so code
        // waiting on it is released.
        EXPECT_EQ(task.IsCanceled(), destroyed);
        if (!destroyed) engine::Object::DestroyImmediate(fetcher->gameObject());
    }
}

/*
 * Drives the client's request code and user manager against a LocalPublisherService that the
 * fixture owns and that keeps its data in a temporary folder. The fixture starts the service and
 * points VLApiUtility at its base URL before a test body runs. Tests then sign in, send requests
 * built by the client, and check status codes, JSON answers and the files the service writes.
 * Starting the service again on the same folder stands for a later launch.
 */
#include "vellora/service/LocalPublisherService.h"

#include "engine/core/GameObject.h"
#include "engine/io/Sha256.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/vellora/QrMatrix.h"
#include "tests/vellora/VelloraFixture.h"
#include "vellora/VLManager.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/user/VelloraUserManager.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Vellora::Common;
using Vellora::Service::LocalPublisherService;

namespace {

// The folder is declared before the service, so the service is destroyed first and its data
// directory outlives it.
class LocalPublisherServiceTest : public vellora_test::VelloraFixture {
protected:
    LocalPublisherServiceTest() {
        Restart();
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // The old service is destroyed before the new one is built, so two never share the folder. The
    // base URL is taken again because requests must reach the instance now running. A failed
    // ASSERT leaves this function but not its caller.
    void Restart() {
        service.reset();
        service = std::make_unique<LocalPublisherService>(Vellora::Service::LocalPublisherOptions{.dataDir = folder.path()});
        std::string error;
        ASSERT_TRUE(service->Start(error)) << error;
        ASSERT_TRUE(VLApiUtility::UseEmbeddedService(service->BaseUrl()));
    }
    // A request through the client's own utility, run to its end.
    std::unique_ptr<engine::web::WebRequest> Send(std::unique_ptr<engine::web::WebRequest> request) {
        // The request stays owned here until the task has ended, then goes back to the caller so
        // that its code and body can be read.
        auto task = RunRequest(*request);
        EXPECT_TRUE(Await(task));
        return request;
    }
    VelloraUserManager& SignIn() {
        auto* account = VelloraUserManager::Instance();
        EXPECT_TRUE(PumpUntil([&] { return !account->CurrentUser().id.empty() && account->IsAuthenticated(); }));
        return *account;
    }
    std::string ReadFile(const std::string& name) {
        // A file that does not exist yet reads as an empty string, which lets a test poll for
        // content before the service has written it.
        std::ifstream in(folder / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testkit::TempFolder folder;
    std::unique_ptr<LocalPublisherService> service;
};

// Follows a chain of refresh tokens. The first sign-in yields `refresh`, the second launch trades
// it for `second`, and a request sent by hand trades `second` for `orphan` without telling the
// game. The third launch therefore still presents `second` and must succeed, after which both
// `refresh` and `orphan` are refused.
TEST_F(LocalPublisherServiceTest, SilentSignupSurvivesARestartOfGameAndServiceWithoutStoringTokens) {
    auto& first = SignIn();
    std::string id = first.CurrentUser().id;
    std::string refresh = VelloraUserManager::RefreshToken();
    ASSERT_FALSE(refresh.empty());
    engine::Object::DestroyImmediate(first.gameObject());
    Restart();

    auto& again = SignIn();
    EXPECT_EQ(again.CurrentUser().id, id);
    EXPECT_TRUE(again.IsAuthenticated());
    std::string second = VelloraUserManager::RefreshToken();
    EXPECT_NE(second, refresh); // each refresh hands out a new token
    std::string stored = ReadFile("accounts.json");
    EXPECT_EQ(stored.find(refresh), std::string::npos);
    EXPECT_EQ(stored.find(second), std::string::npos);
    EXPECT_EQ(stored.find(again.AccessToken()), std::string::npos);

    // An answer lost on the way (the game quit mid-refresh) leaves the stored token good.
    auto lost = Send(VLApiUtility::CreateRequest("/auth/refresh", "POST", nlohmann::json{{"refresh_token", second}}));
    ASSERT_EQ(lost->responseCode(), 200);
    engine::Object::DestroyImmediate(again.gameObject());
    Restart();
    auto& third = SignIn();
    EXPECT_EQ(third.CurrentUser().id, id);
    EXPECT_NE(VelloraUserManager::RefreshToken(), second);

    // Once its successor has been used, a token is a rejection, not an outage.
    auto spent = Send(VLApiUtility::CreateRequest("/auth/refresh", "POST", nlohmann::json{{"refresh_token", refresh}}));
    EXPECT_EQ(spent->responseCode(), 401);
    auto orphan = nlohmann::json::parse(lost->downloadText())["refresh_token"].get<std::string>();
    auto dropped = Send(VLApiUtility::CreateRequest("/auth/refresh", "POST", nlohmann::json{{"refresh_token", orphan}}));
    EXPECT_EQ(dropped->responseCode(), 401) << "the successor the game never got is dropped";
    auto anonymous = Send(VLApiUtility::CreateRequest("/user/profile", "GET", std::nullopt));
    EXPECT_EQ(anonymous->responseCode(), 401);
}

TEST_F(LocalPublisherServiceTest, DeviceAuthorisationStaysPendingUntilApprovedThenHandsOutAVerifiedAccount) {
    auto& account = SignIn();
    auto created = Send(account.CreateAuthenticatedRequest("/user/device-auth", "POST", nlohmann::json{{"redirect_uri", "zrt://auth"}}));
    ASSERT_EQ(created->responseCode(), 200);
    auto answer = nlohmann::json::parse(created->downloadText());
    std::string code = answer["device_code"];
    std::string link = answer["verification_url_complete"];
    EXPECT_EQ(link, service->BaseUrl() + "/device?user_code=" + answer["user_code"].get<std::string>());
    // The game's own request told the player where to approve it, without a code.
    ASSERT_TRUE(PumpUntil([&] { return !account.VerificationUrl().empty(); }));
    bool told = false;
    for (const auto& e : log.Entries()) {
        told = told || e.message == "Approve this game's account at " + service->BaseUrl() + "/device";
        EXPECT_EQ(e.message.find("user_code"), std::string::npos) << e.message;
    }
    EXPECT_TRUE(told);
    // The device code itself serves as the bearer token here. An answer that is no JSON becomes an
    // empty object, so the state comparison fails instead of throwing.
    auto poll = [&] {
        auto r = Send(VLApiUtility::CreateAuthenticatedRequest("/user/device-auth/access-token", code, "POST", std::nullopt));
        return ParseJson(r->downloadText()).value_or(nlohmann::json::object());
    };
    EXPECT_EQ(poll()["state"], "pending");
    EXPECT_FALSE(service->ApproveUserCode("WRONG"));
    ASSERT_TRUE(service->ApproveUserCode(answer["user_code"]));
    auto done = poll();
    ASSERT_EQ(done["state"], "complete");
    std::string verifiedAccess = done["auth"]["access_token"];
    auto profile = Send(VLApiUtility::CreateAuthenticatedRequest("/user/profile", verifiedAccess, "GET", std::nullopt));
    EXPECT_EQ(ParseJson(profile->downloadText()).value()["verified"], true);
    // Approval verifies the account that asked: the new access token leads to the same user id.
    EXPECT_EQ(ParseJson(profile->downloadText()).value()["id"], account.CurrentUser().id);
    auto again = Send(VLApiUtility::CreateAuthenticatedRequest("/user/device-auth/access-token", code, "POST", std::nullopt));
    EXPECT_EQ(again->responseCode(), 401); // a device code completes once
}

// Goes from empty to stored: 204 while nothing is saved, 400 for a checksum that does not match,
// 201 for one that does, then 200 with the same payload.
TEST_F(LocalPublisherServiceTest, CloudSaveKeepsOnlySnapshotsWhoseChecksumMatches) {
    auto& account = SignIn();
    auto none = Send(account.CreateAuthenticatedRequest("/user/cloud-save?platform=steam&platform_id=x", "GET", std::nullopt));
    EXPECT_EQ(none->responseCode(), 204);
    // The payload travels as a string inside the JSON body, because the checksum covers its exact
    // characters.
    std::string payload = R"({"userId":"","version":3,"changes":0,"slots":{"slot_1":"x"}})";
    auto bad = Send(account.CreateAuthenticatedRequest(
        "/user/cloud-save", "PUT", nlohmann::json{{"payload", payload}, {"checksum", "00"}, {"platform", "steam"}}));
    EXPECT_EQ(bad->responseCode(), 400);
    auto put = Send(account.CreateAuthenticatedRequest(
        "/user/cloud-save", "PUT",
        nlohmann::json{{"payload", payload}, {"checksum", engine::Sha256::HexDigest(payload)}, {"platform", "steam"}, {"platform_id", "x"}}));
    EXPECT_EQ(put->responseCode(), 201);
    auto got = Send(account.CreateAuthenticatedRequest("/user/cloud-save?platform=steam&platform_id=x", "GET", std::nullopt));
    ASSERT_EQ(got->responseCode(), 200);
    auto snapshot = nlohmann::json::parse(got->downloadText());
    EXPECT_EQ(snapshot["payload"], payload);
    EXPECT_EQ(snapshot["checksum"], engine::Sha256::HexDigest(payload));
    EXPECT_FALSE(snapshot["id"].get<std::string>().empty());
    EXPECT_FALSE(snapshot["created_at"].get<std::string>().empty());
}

TEST_F(LocalPublisherServiceTest, TelemetryBatchesAreStoredAsLinesAndBrokenLinesRefused) {
    auto* root = engine::GameObject::Create("VLManager")->AddComponent<VLManager>();
    Frame();
    for (int i = 0; i < 3; ++i) Vellora::Telemetry::TelemetryManager::AddEvent("test.event", {{"n", std::to_string(i)}});
    // The wait is for the last event added. game.start and session.start are queued before these
    // three, which makes up the five events that trigger a send.
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("telemetry.jsonl").find("\"n\":\"2\"") != std::string::npos; }));
    EXPECT_NE(ReadFile("telemetry.jsonl").find("\"event_name\":\"game.start\""), std::string::npos);
    ASSERT_TRUE(PumpUntil([&] { return root->GetTelemetryManager()->QueuedEvents().empty(); }));

    auto broken = VLApiUtility::CreateRequestAt(VLApiUtility::VLAPIBaseUrlTelemetry(), "/events", "POST", std::nullopt);
    // The body is set by hand to get a malformed second line past the client's own encoder; one
    // bad line is enough to refuse the batch.
    broken->SetUploadData(std::string("{\"event_name\":\"a\"}\nnot json\n"), "application/jsonl");
    EXPECT_EQ(Send(std::move(broken))->responseCode(), 400);
}

TEST_F(LocalPublisherServiceTest, TheQrImageDecodesBackToASymbolOfTheText) {
    // `modules` is the symbol width without the quiet zone, 17 + 4 x version: 21 for version 1,
    // where hello fits at both levels, and 61 for version 11, which 300 bytes need at the low
    // level.
    struct Case {
        // %23 is an encoded #. The first query also has an empty pair between two ampersands,
        // which must be passed over.
        std::string query;
        int modules;
    } cases[] = {
        {"data=hello&background=%23102030&color=%23F0E0D0&correctionLevel=low&&canvasSize=512", 21},
        {"data=hello&correctionLevel=high&canvasSize=64", 21},
        {"data=" + std::string(300, 'x') + "&correctionLevel=low", 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 40));
        auto got = Send(VLApiUtility::CreateRequestAt(VLApiUtility::VLAPIBaseUrlMedia(), "/qrcode?" + c.query, "GET", std::nullopt));
        ASSERT_EQ(got->responseCode(), 200);
        engine::render::Texture2D image;
        std::string why;
        ASSERT_TRUE(image.LoadImage(got->downloadData(), why)) << why;
        auto matrix = vellora_test::ReadQrMatrix(image, why);
        ASSERT_TRUE(matrix) << why;
        EXPECT_EQ(matrix->modules, c.modules);
        EXPECT_EQ(matrix->quietZone, 4);
        // The canvas size is an upper bound, since modules are whole pixels. With 21 + 2 x 4 = 29
        // modules across, a canvas of 64 allows at most 2 pixels each and an image 58 wide.
        EXPECT_LE(image.width, c.query.find("canvasSize=64") != std::string::npos ? 64 : 512);
    }
    // The colours asked for, on a quiet-zone pixel and a finder pixel.
    auto got = Send(VLApiUtility::CreateRequestAt(VLApiUtility::VLAPIBaseUrlMedia(), "/qrcode?" + cases[0].query, "GET", std::nullopt));
    engine::render::Texture2D image;
    std::string why;
    ASSERT_TRUE(image.LoadImage(got->downloadData(), why));
    auto bg = image.GetPixel32(0, 0);
    EXPECT_EQ(std::tuple(bg.r, bg.g, bg.b), std::tuple(0x10, 0x20, 0x30));
    // 29 is again the width with its quiet zone, so width / 29 is the module size. For an image
    // 493 wide that is 17, and the pixel lies at x = 68 and 68 rows below the top, in the corner
    // of the top left finder. Rows count from the bottom, hence the subtraction.
    auto fg = image.GetPixel32(image.width / 29 * 4, image.height - 1 - image.width / 29 * 4);
    EXPECT_EQ(std::tuple(fg.r, fg.g, fg.b), std::tuple(0xF0, 0xE0, 0xD0));
}

TEST_F(LocalPublisherServiceTest, TheQrImageRefusesInputOutsideItsBounds) {
    // The entries cover missing or empty text, too much of it, colours that are no hex value, an
    // unknown level, a canvas size that is too small, too large for 32 bits or negative, and an
    // encoded zero byte.
    const std::string refused[] = {
        "",
        "data=",
        "data=" + std::string(2049, 'x'),
        "data=" + std::string(2000, 'x') + "&correctionLevel=high", // too long for any symbol at this level
        "data=a&background=red",
        "data=a&color=%23GG0000",
        "data=a&correctionLevel=ultra",
        "data=a&canvasSize=10",
        "data=a&canvasSize=99999999999",
        "data=a&canvasSize=-512",
        "data=a%00b",
    };
    for (const auto& query : refused) {
        SCOPED_TRACE(query.substr(0, 40));
        auto got = Send(VLApiUtility::CreateRequestAt(VLApiUtility::VLAPIBaseUrlMedia(), "/qrcode?" + query, "GET", std::nullopt));
        EXPECT_EQ(got->responseCode(), 400);
    }
}

TEST_F(LocalPublisherServiceTest, TheGameShowsTheQrImageOfTheVerificationLink) {
    auto& account = SignIn();
    ASSERT_TRUE(PumpUntil([&] { return !account.VerificationUrl().empty(); }));
    auto* qr = engine::GameObject::Create("QR")->AddComponent<VelloraQRCodeBehavior>();
    ASSERT_TRUE(PumpUntil([&] { return qr->HasValidQrImage(); }));
    auto* texture = dynamic_cast<engine::render::Texture2D*>(qr->spriteQR->texture.get());
    ASSERT_NE(texture, nullptr);
    std::string why;
    auto matrix = vellora_test::ReadQrMatrix(*texture, why);
    ASSERT_TRUE(matrix) << why;
    // 29 is version 3, as 17 + 4 x 3.
    EXPECT_EQ(matrix->modules, 29); // a verification link of about 50 characters at the low level
    EXPECT_LE(texture->width, 512);
}

} // namespace

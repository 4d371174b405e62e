/*
 * Drives the device-code sign-in from signup to a verified account, mostly against a scripted HTTP
 * server and once against the real local publisher service. The fixture replaces the engine's UTC
 * clock with its own `now` field, so a test decides when a poll falls due or a code expires. Tests
 * first pump frames until the account is Pending, then move the clock, then check requests,
 * tokens, popups and log lines. The remaining tests cover the QR image from download to pixel
 * clean-up, the label that shows the code, and the fallback to the system browser. Several tests
 * also search the log for secrets that must not appear there.
 */
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/ui/VelloraDeviceCodeLabel.h"

#include "engine/text/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "tests/vellora/VelloraFixture.h"
#include "engine/platform/Browser.h"
#include "vellora/IOSSafariAuth.h"
#include "vellora/service/LocalPublisherService.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/user/VelloraUserManager.h"

#include <gtest/gtest.h>

using namespace Vellora::Common;
using Vellora::Telemetry::TelemetryManager;
using testkit::Json;
using testkit::ScriptedAnswer;

namespace {

// The numbers here set the times used below: a poll is due 5 s after the code arrives and the code
// ends after 60 s. `dev-secret` is also the text searched for in the log.
const char* kDeviceAnswer =
    R"({"device_code":"dev-secret","user_code":"ABCD","verification_url":"https://v","verification_url_complete":"https://v/?c=ABCD","expires_in":60,"polling_interval":5})";

// A PNG signature and header naming `w` x `h` pixels (the rest is not looked at).
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    // The escapes are raw bytes, so the string must stay a plain byte string and not be treated as
    // UTF-8 text.
    std::string b = "\x89PNG\r\n\x1a\n";
    // Appends a number as four bytes, highest first, as PNG stores them: 5000 is 0x1388 and
    // becomes 00 00 13 88.
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
    };
    // A PNG chunk starts with the length of its data: two 4-byte sizes plus the 5 bytes below make
    // 13.
    be(13);
    b += "IHDR";
    be(w);
    be(h);
    // The explicit length 5 is needed because the literal holds zero bytes; without it the string
    // would end at the first of them.
    b += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);
    return b;
}

// Scripts the server for an account that starts unverified, and owns the clock that the engine
// reads during the test.
class DeviceAuthorisationTest : public vellora_test::VelloraFixture {
protected:
    DeviceAuthorisationTest() {
        // The lambda reads `now` on each call, so a test only has to change the field for the
        // engine to see the new time.
        engine::DateTime::SetUtcNowSource([this] { return engine::DateTime::FromUnixTimeSeconds(now); });
        server.Answer("POST", "/user/unverified/signup", Json(200, R"({"access_token":"acc-1","refresh_token":"ref-1"})"));
        // The answers are used in order: the profile read after signup is the unverified `u1`, the
        // one read after completion is the verified `v9`.
        server.AnswerInTurn("GET", "/user/profile",
                            {Json(200, R"({"id":"u1","verified":false})"), Json(200, R"({"id":"v9","verified":true})")});
        server.Answer("POST", "/user/device-auth", Json(200, kDeviceAnswer));
    }
    // Compares the whole path, so polls to `/user/device-auth/access-token` are not counted as
    // requests to `/user/device-auth`.
    size_t Count(const std::string& path) const {
        size_t n = 0;
        for (auto& r : server.Requests()) n += r.path == path;
        return n;
    }
    // Lets `seconds` of wall clock pass, a frame at a time.
    void Pass(int seconds) {
        // The clock moves before the frames run, so each second is seen by three frames. `Pass(4)`
        // is 4 s and 12 frames.
        for (int i = 0; i < seconds; ++i) {
            now += 1;
            Frames(3);
        }
    }
    // Pumps frames with the wall clock going a second per frame until `done` holds.
    bool Ticking(const std::function<bool()>& done) {
        // Needed where the awaited event depends on a later poll: `PumpUntil` alone leaves the
        // clock still, and a poll 5 s away would not fall due.
        return PumpUntil([&] {
            now += 1;
            return done();
        });
    }

    std::int64_t now = 1'800'000'000;
};

TEST_F(DeviceAuthorisationTest, AnUnverifiedAccountGetsACodeThenPollsUntilCompleteAndBecomesVerified) {
    // The first poll hears pending and the second complete, so the test sees the account go on
    // polling after an unfinished answer.
    server.AnswerInTurn("POST", "/user/device-auth/access-token",
                        {Json(200, R"({"state":"pending","interval":5})"),
                         Json(200, R"({"state":"complete","interval":5,"auth":{"access_token":"acc-2","refresh_token":"ref-2"},"user_message":"warning_merging_mismatching_steam_ids"})")});
    auto& account = *VelloraUserManager::Instance();
    ASSERT_TRUE(PumpUntil([&] { return account.verificationStatus == VerificationStatus::Pending; }));
    EXPECT_EQ(account.VerificationUrl(), "https://v/?c=ABCD");
    EXPECT_EQ(VelloraQRCodeBehavior::data(), "https://v/?c=ABCD");
    // Index 2 follows from the order of the flow: signup, then the profile, then the request for a
    // device code.
    auto create = server.Requests()[2];
    EXPECT_EQ(create.path, "/user/device-auth");
    EXPECT_EQ(create.Header("Authorization"), "Bearer acc-1");
    EXPECT_EQ(create.body, R"({"redirect_uri":"zrt://auth"})");

    Pass(4);
    EXPECT_EQ(Count("/user/device-auth/access-token"), 0u); // the first poll comes 5 s later
    // 4 s and 2 s make 6 s, just past the 5 s interval. The wait that follows keeps the clock
    // still, so a second poll cannot fall due and `back()` is the first one.
    Pass(2);
    ASSERT_TRUE(PumpUntil([&] { return Count("/user/device-auth/access-token") == 1; }));
    auto poll = server.Requests().back();
    // A poll identifies itself with the device code in place of the account's access token
    // `acc-1`.
    EXPECT_EQ(poll.Header("Authorization"), "Bearer dev-secret");
    EXPECT_FALSE(poll.HasHeader("Content-Type"));
    ASSERT_TRUE(Ticking([&] { return account.IsVerified(); }));
    EXPECT_EQ(account.AccessToken(), "acc-2");
    EXPECT_EQ(VelloraUserManager::RefreshToken(), "ref-2");
    EXPECT_EQ(account.CurrentUser().id, "v9");
    ASSERT_TRUE(PumpUntil([&] { return !popups.empty(); }));
    EXPECT_EQ(popups.back(), "Error");
    // The loop keeps the last match, so if several results were recorded the latest one is
    // checked.
    const TelemetryManager::EarlyEvent* result = nullptr;
    for (auto& e : TelemetryManager::EarlyEvents())
        if (e.name == "identity.flow_result") result = &e;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parameters, (Vellora::Telemetry::KeyProps{{"result", "success"}, {"message", ""}}));
    // The device code is what fetches the tokens, so no log entry may contain it.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("dev-secret"), std::string::npos) << e.message;
}

TEST_F(DeviceAuthorisationTest, ACodeRunsOutWithoutAnotherRequestAndBadCompletionsAreDeclined) {
    server.Answer("POST", "/user/device-auth/access-token", Json(200, R"({"state":"pending","interval":5})"));
    auto& account = *VelloraUserManager::Instance();
    ASSERT_TRUE(PumpUntil([&] { return account.verificationStatus == VerificationStatus::Pending; }));
    // One second more than the 60 s in `expires_in`. Polls in between all hear pending, so only
    // the clock can end the flow.
    Pass(61);
    ASSERT_TRUE(PumpUntil([&] { return account.verificationStatus == VerificationStatus::Expired; }));
    size_t polls = Count("/user/device-auth/access-token");
    EXPECT_TRUE(account.DeviceCodeToken().empty());
    EXPECT_TRUE(VelloraQRCodeBehavior::data().empty());
    // Ten seconds would be room for two more polls at the 5 s interval, so an unchanged count
    // shows that polling has stopped.
    Pass(10);
    EXPECT_EQ(Count("/user/device-auth/access-token"), polls); // expired waits for the user

    // A completion without tokens, and a server text that is no known term.
    server.Answer("POST", "/user/device-auth/access-token",
                  Json(200, R"({"state":"complete","auth":{"access_token":"","refresh_token":""},"user_message":"<b>x</b>"})"));
    // An expired flow does not renew itself; the test asks for a new code as the user would, and
    // the clock then passes the new 5 s interval.
    auto again = account.CreateDeviceAuth();
    ASSERT_TRUE(Await(again));
    Pass(6);
    ASSERT_TRUE(PumpUntil([&] { return account.verificationStatus == VerificationStatus::Declined; }));
    // The empty tokens of the declined completion have not replaced the ones from signup.
    EXPECT_EQ(account.AccessToken(), "acc-1");
    EXPECT_TRUE(popups.empty());
}

TEST_F(DeviceAuthorisationTest, TheQrImageIsDownloadedOncePerTextAndCheckedBeforeUse) {
    server.Answer("POST", "/user/unverified/signup", Json(500, "")); // no account flow here
    auto* go = engine::GameObject::Create("qr");
    auto* qr = go->AddComponent<VelloraQRCodeBehavior>();
    qr->failureDelayMs = 1;
    // No image is assigned yet, and these frames must not send a request.
    Frames(5);
    EXPECT_EQ(Count("/qrcode"), 0u);

    auto* shown = go->AddComponent<engine::ui::Image>();
    qr->qrImage = shown;
    engine::render::Texture2D served(58, 58);
    served.SetPixel(4, 5, engine::Color(0, 0, 0, 1));
    auto png = served.EncodeToPNG();
    server.Answer("GET", "/qrcode", {.status = 200, .body = std::string(png.begin(), png.end()), .contentType = "image/png"});
    // The space and the `#` are there to test escaping: the query below must carry them as `+` and
    // `%23`.
    VelloraQRCodeBehavior::SetDataForQRCode("https://v/?c=A B#1");
    ASSERT_TRUE(PumpUntil([&] { return qr->HasValidQrImage(); }));
    ASSERT_TRUE(qr->spriteQR->texture);
    EXPECT_EQ(qr->spriteQR->texture->width, 58);
    EXPECT_EQ(qr->spriteQR->rect.height, 58);
    EXPECT_EQ(shown->sprite(), qr->spriteQR);
    // Extra frames give a repeated download the chance to show; the count must stay at one for the
    // same text.
    Frames(5);
    ASSERT_EQ(Count("/qrcode"), 1u);
    // The query is compared as exact text, including the doubled `&&`, so a change in parameter
    // order or escaping fails here.
    EXPECT_EQ(server.Requests().back().query,
              "data=https%3A%2F%2Fv%2F%3Fc%3DA+B%231&background=%23FFFFFF&color=%23000000&correctionLevel=low&&canvasSize=512");

    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* popup;
    };
    // The popup title tells the two kinds of failure apart: a 200 answer whose body is refused
    // gives "Error QR", a failed request gives "QR Error".
    const Case cases[] = {
        {"too many pixels", {.status = 200, .body = PngHeader(5000, 10)}, "Error QR"},
        {"not a png", {.status = 200, .body = "GIF89a"}, "Error QR"},
        {"a png header without image data", {.status = 200, .body = PngHeader(512, 512)}, "Error QR"},
        {"too many bytes", {.status = 200, .body = std::string(VelloraQRCodeBehavior::kMaxQrBytes + 1, 'x')}, "Error QR"},
        {"server error", {.status = 503}, "QR Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("GET", "/qrcode", c.answer);
        popups.clear();
        // Each case uses a new text because a text is downloaded only once. The answer is scripted
        // and the popups cleared before this call, so what arrives belongs to this case.
        VelloraQRCodeBehavior::SetDataForQRCode(std::string("link ") + c.name);
        ASSERT_TRUE(PumpUntil([&] { return !popups.empty(); }));
        EXPECT_EQ(popups[0], c.popup);
        // The valid image from the first part of the test must not remain in use after a failed
        // download.
        EXPECT_FALSE(qr->HasValidQrImage());
    }
    // 290 is 29 modules of 10 pixels, 15 divides both 30 and 45, and 7 and 9 share no divisor but
    // 1.
    EXPECT_EQ(VelloraQRCodeBehavior::DetectModuleSize(290, 290), 10);
    EXPECT_EQ(VelloraQRCodeBehavior::DetectModuleSize(30, 45), 15);
    EXPECT_EQ(VelloraQRCodeBehavior::DetectModuleSize(7, 9), 1);
}

TEST(QrImageUtilities, BinarizeByLuminanceAndFrameWithAQuietZone) {
    engine::render::Texture2D t(2, 1);
    // Luminance 0.78 and 0.21.
    t.SetPixels32({engine::Color32(200, 200, 200, 10), engine::Color32(255, 0, 0, 255)});
    // With the threshold at 0.5, 0.78 turns white and 0.21 black. Alpha becomes 255 as well, even
    // for the pixel that began at 10.
    VelloraQRCodeBehavior::Binarize(t, 0.5f);
    EXPECT_EQ(t.GetPixel32(0, 0).r, 255);
    EXPECT_EQ(t.GetPixel32(0, 0).a, 255);
    EXPECT_EQ(t.GetPixel32(1, 0).g, 0);
    EXPECT_EQ(t.GetPixel32(1, 0).a, 255);

    // Two modules of 3 pixels make a border of 6 on each side, so 2 x 1 grows to 14 x 13. The old
    // pixel (1, 0) lands on (7, 6), the only black one checked.
    auto framed = VelloraQRCodeBehavior::AddQuietZone(t, 2, 3);
    ASSERT_EQ(framed->width, 2 + 12);
    ASSERT_EQ(framed->height, 1 + 12);
    EXPECT_EQ(framed->filterMode, engine::render::FilterMode::Point);
    EXPECT_EQ(framed->wrapMode, engine::render::TextureWrapMode::Clamp);
    EXPECT_EQ(framed->GetPixel32(0, 0).r, 255);
    EXPECT_EQ(framed->GetPixel32(6, 6).r, 255);
    EXPECT_EQ(framed->GetPixel32(7, 6).r, 0);
    EXPECT_EQ(framed->GetPixel32(8, 6).r, 255);
}

TEST_F(DeviceAuthorisationTest, TheLocalServiceCompletesAnApprovedDeviceAuthorisation) {
    testkit::TempFolder folder;
    Vellora::Service::LocalPublisherService service({.dataDir = folder.path()});
    std::string why;
    ASSERT_TRUE(service.Start(why)) << why;
    // Must come before the first frames are pumped, so that the account's signup goes to this
    // service and not to the scripted server.
    ASSERT_TRUE(VLApiUtility::SetLoopbackBaseUrl(service.BaseUrl()));
    auto* go = engine::GameObject::Create("DeviceCode");
    auto* shown = go->AddComponent<engine::ui::Text>();
    go->AddComponent<VelloraDeviceCodeLabel>()->label = shown;
    auto& account = *VelloraUserManager::Instance();
    ASSERT_TRUE(PumpUntil([&] { return account.verificationStatus == VerificationStatus::Pending; }));
    Frame();
    // The screen names the page and the code to type there; the log names the page only.
    const std::string code = account.UserCode();
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(shown->text(), "Or open " + service.BaseUrl() + "/device and enter the code " + code);
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(code), std::string::npos) << e.message;
    // Time passes without an approval, and the account must stay Pending.
    Pass(6);
    Frames(20);
    EXPECT_EQ(account.verificationStatus, VerificationStatus::Pending);

    // The page the player opens asks for that code and takes it as typed off the screen.
    auto page = service.Handle({.method = "GET", .target = "/device"});
    EXPECT_NE(page.body.find("The code the game shows"), std::string::npos) << page.body;
    // Imitates a person's typing, with a dash after four characters and lower case: `ABCDEFGH` is
    // sent as `abcd-efgh` and must still match.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto approved = service.Handle({.method = "POST",
                                    .target = "/device/approve",
                                    .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                                    .body = "user_code=" + typed});
    EXPECT_EQ(approved.status, 200) << approved.body;
    ASSERT_TRUE(Ticking([&] { return account.IsVerified(); }));
    EXPECT_EQ(account.CurrentUser().email, "player@local");
    Frame();
    EXPECT_EQ(shown->text(), "") << "nothing to type once verified";
}

} // namespace

namespace {

TEST_F(DeviceAuthorisationTest, TheInAppBrowserSignInFallsBackToTheSystemBrowser) {
    std::vector<std::vector<std::string>> launched;
    engine::platform::Browser::SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    std::string result;
    // Starts as true, so the false checked below can only come from the callback. No frame is
    // pumped in between, so the callback has to run inside `Open`.
    bool ok = true;
    Vellora::Platforms::iOSSafariAuth::Open("https://v/?c=SECRET1", "zrt", [&](const std::string& r, bool success) {
        result = r;
        ok = success;
    });
    EXPECT_EQ(result, "not_ios");
    EXPECT_FALSE(ok);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "https://v/?c=SECRET1");
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("SECRET1"), std::string::npos) << e.message;
    // The launcher refers to the local `launched`, so it is removed before that vector goes out of
    // scope.
    engine::platform::Browser::SetLauncher(nullptr);
}

} // namespace

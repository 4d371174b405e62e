// The account badge and the first-launch modal against the real local publisher service:
// the e-mail masking, the modal's states through a device authorisation, its telemetry and
// entry points, the badge's sign-in and celebration, and links that are not the publisher's.
#include "engine/core/Methods.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Browser.h"
#include "engine/platform/CredentialStore.h"
#include "engine/text/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/BackdropMotions.h"
#include "game/frontend/VelloraIdBadgeUiController.h"
#include "game/frontend/VelloraIdFirstLaunchModalUiController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "tests/game/uicommon/ViewFixture.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/service/LocalPublisherService.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/user/VelloraUserManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Orvane::UI::VelloraIdBadgeUiController;
using Orvane::UI::VelloraIdFirstLaunchModalUiController;
using State = VelloraIdFirstLaunchModalUiController::LoginButtonState;
using Vellora::Common::VelloraUserManager;
using Vellora::Common::VerificationStatus;
using Vellora::Telemetry::TelemetryManager;

// Stands in for the badge's celebration: counts the plays it is asked for.
class AccountBadgeTestCelebration : public engine::Behaviour {
    ENGINE_COMPONENT(AccountBadgeTestCelebration)
public:
    // The badge cannot know this test's type, so the two methods are registered by name to be
    // reachable from it. Changing either string would leave the matching counter at 0.
    void Methods(engine::MethodList& m) override {
        Behaviour::Methods(m);
        m("PlayVerifiedCelebration", &AccountBadgeTestCelebration::PlayVerifiedCelebration);
        m("PlaySoundWhenAlreadyCelebrated", &AccountBadgeTestCelebration::PlaySoundWhenAlreadyCelebrated);
    }
    void PlayVerifiedCelebration() { ++full; }
    void PlaySoundWhenAlreadyCelebrated() { ++replays; }
    // Counted separately, so a test can tell the full celebration from the short replay.
    int full = 0, replays = 0;
};

TEST(AccountBadgeMasking, TheEmailIsMaskedPartByPartAndMalformedAddressesStayAsTheyAre) {
    const std::pair<const char*, const char*> cases[] = {
        {"abcdefgh@ijk.org", "a\u2022\u2022h@i\u2022.org"},
        {"ab@cd.co.uk", "a\u2022@c\u2022\u2022o.uk"},
        {"a@b.io", "a@b.io"},
        {"abc@mail.example.com", "a\u2022@m\u2022\u2022e.com"},
        {"j\u00f6rg.m\u00fcller@b\u00fccher.de", "j\u2022\u2022r@b\u2022\u2022r.de"},
        {"", ""},
        {"   ", "   "},
        {"no-at-sign.org", "no-at-sign.org"},
        {"@first.org", "@first.org"},
        {"last@", "last@"},
        {"nodot@local", "nodot@local"},
        {"dot@.org", "dot@.org"},
        {"ends@dot.", "ends@dot."},
    };
    for (const auto& [email, masked] : cases) EXPECT_EQ(VelloraIdBadgeUiController::MaskEmail(email), masked) << email;
    // A single character has nothing left to hide behind and stays; with two, the second is
    // replaced and only the first remains readable.
    EXPECT_EQ(VelloraIdBadgeUiController::MaskPart("x"), "x");
    EXPECT_EQ(VelloraIdBadgeUiController::MaskPart("xy"), "x\u2022");
}

class AccountBadgeTest : public uicommon_test::ViewFixture {
protected:
    AccountBadgeTest() {
        // The source reads the field at each call, so a test moves the game's clock just by adding
        // to it.
        engine::DateTime::SetUtcNowSource([this] { return engine::DateTime::FromUnixTimeSeconds(now); });
        // Preferences and credentials are kept in memory, so a sign-in stored on the machine
        // cannot change the outcome and the tests write none there.
        engine::PlayerPrefs::UseInMemoryStore();
        engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
        std::string why;
        // An EXPECT because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not permit. The service must be started before its address is read on
        // the next line.
        EXPECT_TRUE(service.Start(why)) << why;
        Vellora::Common::VLApiUtility::SetLoopbackBaseUrl(service.BaseUrl());
        // Records the last launch argument, the address, and reports success, so no browser is
        // started and the tests can check what would have been opened.
        engine::platform::Browser::SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        // The event list is shared by the whole process; events from an earlier test would
        // otherwise show up in the exact comparisons.
        TelemetryManager::ClearEarlyEvents();
        // Taken last, when the clock, the stores and the service address are all in place.
        account = VelloraUserManager::Instance();
    }
    ~AccountBadgeTest() override {
        // Both hooks captured this fixture and are global, so they must be removed before its
        // members are destroyed.
        engine::platform::Browser::SetLauncher(nullptr);
        engine::DateTime::SetUtcNowSource(nullptr);
    }

    // Runs frames until the condition holds and returns false on timeout, so callers wrap it in an
    // assertion. The condition is tested before the first frame, so one that already holds costs
    // no frame.
    bool PumpUntil(const std::function<bool()>& done) {
        // Measured on the real clock, not the game's, because the tests move the game's clock by
        // hand and a jump of an hour must not end the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60); // a failure guard only
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            // The service answers in real time, so the loop pauses briefly between frames to let
            // it work and does not race through them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // From this state on the account has a link that can be opened or approved, so tests wait for
    // it before they press anything.
    bool Pending() { return PumpUntil([&] { return account->verificationStatus == VerificationStatus::Pending; }); }
    // Lets the device code run out on the game's clock.
    bool Expire() {
        now += 3600;
        return PumpUntil([&] { return account->IsVerificationOnHoldUntilUserAction(); });
    }
    bool Approve() {
        const std::string link = account->VerificationUrl();
        // Ten is the length of "user_code=", and the cut runs to the end of the link: one ending
        // in "user_code=ABCD" yields "ABCD". This relies on the code being the link's last
        // parameter.
        if (!service.ApproveUserCode(link.substr(link.find("user_code=") + 10))) return false;
        return PumpUntil([&] {
            // The condition moves the clock one second per check. Otherwise the game's time would
            // stand still during the wait, and no interval measured on it could run out.
            now += 1;
            return account->IsVerified();
        });
    }
    // The telemetry events named `name`, as "key=value,key=value"; only those whose line
    // starts with `from` (the QR image reports its own sign-in starts).
    static std::vector<std::string> Sent(const std::string& name, const std::string& from = "") {
        std::vector<std::string> out;
        // Reads the list without emptying it, so a later call for the same name returns the
        // earlier events too. That is why the expected lists grow in the course of a test.
        for (const auto& e : TelemetryManager::EarlyEvents()) {
            if (e.name != name) continue;
            // Compares the value of the first parameter only, so the order in which an event adds
            // its parameters matters. With a filter given, an event without parameters is dropped.
            if (!from.empty() && (e.parameters.empty() || e.parameters[0].second != from)) continue;
            std::string line;
            for (const auto& [k, v] : e.parameters) line += (line.empty() ? "" : ",") + k + "=" + v;
            out.push_back(line);
        }
        return out;
    }
    static engine::GameObject* Object(const char* name, engine::GameObject* parent = nullptr) {
        auto* go = UIObject(name, parent);
        // The parts begin switched on, so one that a test finds inactive was really switched off
        // by the code under test.
        go->SetActive(true);
        return go;
    }

    std::int64_t now = 1'800'000'000;
    testkit::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    // Declared before the service, which takes its folder from here when it is initialised, and so
    // also destroyed after it.
    testkit::TempFolder serviceData;
    Vellora::Service::LocalPublisherService service{{.dataDir = serviceData.path()}};
    VelloraUserManager* account = nullptr;
    std::vector<std::string> opened;
};

TEST_F(AccountBadgeTest, EachLoginStateShowsItsObjects) {
    auto* go = UIObject("Modal");
    auto* modal = go->AddComponent<VelloraIdFirstLaunchModalUiController>();
    engine::GameObject* parts[6];
    // The same order is used for the created parts, the names and the first six columns of the
    // table; the hint is added as the seventh.
    const char* names[] = {"NoQr", "YesQr", "Reload", "Spinner", "Blurred", "Actual"};
    for (int i = 0; i < 6; ++i) parts[i] = Object(names[i], go);
    auto* hint = Object("Hint", go)->AddComponent<engine::ui::Text>();
    modal->groupNoQR = parts[0];
    modal->groupYesQR = parts[1];
    modal->overlayReload = parts[2];
    modal->overlaySpinner = parts[3];
    modal->blurredQRCode = parts[4];
    modal->actualQRCode = parts[5];
    modal->labelQRHint = hint;
    struct Case {
        State state;
        std::vector<bool> shown; // NoQr, YesQr, Reload, Spinner, Blurred, Actual, Hint
    };
    // The rows run in sequence on one modal, so their order matters. The last row expects the code
    // and the hint still active because QrLoaded, just before it, turned them on; only the two
    // groups change places.
    const Case cases[] = {
        {State::QrPendingLoad, {false, true, true, false, true, false, false}},
        {State::QrLoading, {false, true, false, true, true, false, false}},
        {State::QrLoaded, {false, true, false, false, false, true, true}},
        {State::NoQr, {true, false, false, false, false, true, true}}, // the QR parts stay as they were
    };
    for (const auto& k : cases) {
        modal->SetLoginButtonState(k.state);
        std::vector<bool> shown;
        // Reads each part's own flag. The modal's object is never activated here, so a check that
        // included the parents would find the parts inactive in all the rows.
        for (auto* p : parts) shown.push_back(p->activeSelf());
        shown.push_back(hint->gameObject()->activeSelf());
        EXPECT_EQ(shown, k.shown) << engine::EnumName(k.state);
    }
}

TEST_F(AccountBadgeTest, TheModalWalksThroughADeviceAuthorisationAndClosesOnceVerified) {
    auto* group = MakeGroup("Overlays", true, 50);
    auto* view = MakeView("FirstBoot", group);
    // The view and the modal share this one asset: pushing it opens the view, and the modal has it
    // as the view it belongs to.
    auto* ref = engine::Asset::CreateInstance<Orvane::UICommon::ViewUIReferenceAsset>();
    view->viewUIReferenceAsset = ref;
    auto* modal = view->gameObject()->AddComponent<VelloraIdFirstLaunchModalUiController>();
    modal->thisView = ref;
    modal->groupNoQR = Object("NoQr", view->gameObject());
    modal->groupYesQR = Object("YesQr", view->gameObject());
    modal->overlayReload = Object("Reload", view->gameObject());
    modal->overlaySpinner = Object("Spinner", view->gameObject());
    modal->blurredQRCode = Object("Blurred", view->gameObject());
    auto* actual = Object("Actual", view->gameObject());
    modal->actualQRCode = actual;
    auto* qr = view->gameObject()->AddComponent<Vellora::Common::VelloraQRCodeBehavior>();
    qr->qrImage = actual->AddComponent<engine::ui::Image>();
    modal->qRCodeBehavior = qr;
    Activate(group);
    // A device code must already be waiting when the modal opens, so that the first press can go
    // straight to loading its image.
    ASSERT_TRUE(Pending());

    // Set before the push, because opening the modal reports this value. Closing it empties the
    // value again, so each opening has to set its own.
    VelloraIdFirstLaunchModalUiController::s_EntryPoint() = "menu";
    ref->Push();
    Frames(3);
    EXPECT_EQ(modal->loginButtonState, State::NoQr);
    EXPECT_EQ(Sent("identity.modal.view"), std::vector<std::string>{"entry_point=menu"});

    // The QR button: a spinner until the service's QR image is in, then the code itself.
    modal->HandleClickOnQRLoginPlatform();
    EXPECT_EQ(modal->loginButtonState, State::QrLoading);
    // The image comes from the service, so the modal passes through QrLoading for an unknown
    // number of frames before it gets here.
    ASSERT_TRUE(PumpUntil([&] { return modal->loginButtonState == State::QrLoaded; }));
    EXPECT_TRUE(actual->activeSelf());
    EXPECT_TRUE(qr->HasValidQrImage());
    // The same handler acts by state: the first press asked for the image, while this one finds it
    // loaded and opens the page.
    modal->HandleClickOnQRLoginPlatform();
    ASSERT_EQ(opened, std::vector<std::string>{account->VerificationUrl()}) << "a press on the loaded code opens the page";

    // The code runs out: the pending look, and presses wait for the player's next step.
    ASSERT_TRUE(Expire());
    // The account being on hold and the modal showing it are separate steps, so the look is waited
    // for on its own.
    ASSERT_TRUE(PumpUntil([&] { return modal->loginButtonState == State::QrPendingLoad; }));
    EXPECT_TRUE(modal->overlayReload->activeSelf());
    modal->HandleClickOnQRLoginPlatform();
    EXPECT_EQ(modal->loginButtonState, State::QrPendingLoad);
    // The two starts belong to the first press and to the press on the loaded code. The press
    // during the pending look added no third one.
    EXPECT_EQ(Sent("identity.flow_start", "modal"),
              (std::vector<std::string>{"entry_point=modal,method=qr", "entry_point=modal,method=web"}));

    // Closed and opened again from elsewhere: each opening reports its own entry point.
    ref->Pop();
    // Closing takes some frames, and the dismissal is looked for after it. It carries the entry
    // point from the opening, although the shared value is empty by then.
    Frames(5);
    EXPECT_EQ(Sent("identity.modal.dismissed"), std::vector<std::string>{"entry_point=menu"});
    EXPECT_TRUE(VelloraIdFirstLaunchModalUiController::s_EntryPoint().empty());
    VelloraIdFirstLaunchModalUiController::s_EntryPoint() = "badge";
    ref->Push();
    Frames(3);
    EXPECT_EQ(modal->loginButtonState, State::NoQr) << "every opening starts without the code";
    EXPECT_EQ(Sent("identity.modal.view"), (std::vector<std::string>{"entry_point=menu", "entry_point=badge"}));

    // On hold, the QR button asks the service for a new code.
    modal->HandleClickOnQRLoginPlatform();
    EXPECT_EQ(modal->loginButtonState, State::QrLoading);
    // The press has ended the hold: the account returns to Pending with a fresh code, which the
    // approval below needs because the former one has run out.
    ASSERT_TRUE(Pending());
    ASSERT_TRUE(PumpUntil([&] { return modal->loginButtonState == State::QrLoaded; }));
    ASSERT_TRUE(Approve());
    ASSERT_TRUE(PumpUntil([&] { return !view->gameObject()->activeSelf(); })) << "verified, the modal closes itself";
    // Nothing popped the view this time. The modal closed itself, and that still counts as a
    // dismissal, reported with the second entry point.
    EXPECT_EQ(Sent("identity.modal.dismissed"), (std::vector<std::string>{"entry_point=menu", "entry_point=badge"}));
}

TEST_F(AccountBadgeTest, TheBadgeSignsInCelebratesOnceAndShowsTheMaskedAddress) {
    auto* go = UIObject("Badge");
    auto* badge = go->AddComponent<VelloraIdBadgeUiController>();
    auto* celebration = go->AddComponent<AccountBadgeTestCelebration>();
    badge->animatorCelebrationController = celebration;
    // With this off, a press acts on the sign-in. The toggle test at the end leaves it at its
    // default, and there a press only moves the badge.
    badge->canClickToChangeVisibility = false;
    badge->objectsWhileLoggedIn = {Object("In", go)};
    badge->objectsWhileLoggedOut = {Object("Out", go)};
    badge->username = Object("Name", go)->AddComponent<engine::ui::Text>();
    auto* spinner = Object("Spinner", go);
    badge->rotatingSpinner = spinner->AddComponent<Orvane::Frontend::UIRotatingSpinner>();
    badge->reloadIndicator = Object("Reload", go);
    go->SetActive(true);
    // Without a celebration to play, the looks switch at once.
    auto* plain = UIObject("Plain");
    auto* plainBadge = plain->AddComponent<VelloraIdBadgeUiController>();
    plainBadge->objectsWhileLoggedIn = {Object("In", plain)};
    plainBadge->objectsWhileLoggedOut = {Object("Out", plain)};
    plain->SetActive(true);
    ASSERT_TRUE(Pending());
    // The account's state has changed, and the badges get one frame to take it over before their
    // objects are read.
    Frame();
    EXPECT_FALSE(badge->objectsWhileLoggedIn[0]->activeSelf());
    EXPECT_TRUE(badge->objectsWhileLoggedOut[0]->activeSelf());
    EXPECT_FALSE(spinner->activeSelf());
    EXPECT_FALSE(badge->reloadIndicator->activeSelf());

    badge->OnBadgeClicked();
    EXPECT_EQ(opened, std::vector<std::string>{account->VerificationUrl()});
    EXPECT_EQ(Sent("identity.flow_start", "badge"), std::vector<std::string>{"entry_point=badge,method=web"});
    // A link the publisher did not hand out is not opened.
    const std::string real = account->verificationUrl;
    // The three differ in kind: another host, the loopback host on port 1, and a local file. Each
    // press must leave the list of opened pages at the single entry from the first press.
    for (const char* forged : {"https://elsewhere.example/approve", "http://127.0.0.1:1/approve", "file:///etc/passwd"}) {
        account->verificationUrl = forged;
        badge->OnBadgeClicked();
    }
    account->verificationUrl = real;
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "The verification link is not on the publisher's hosts; not opened"));

    // Run out, the reload sign shows and a press asks for a new code.
    ASSERT_TRUE(Expire());
    Frame();
    EXPECT_TRUE(badge->reloadIndicator->activeSelf());
    badge->OnBadgeClicked();
    // The press on the expired badge has fetched a new code. Without waiting for it, the approval
    // would work with the link that has run out.
    ASSERT_TRUE(Pending());

    ASSERT_TRUE(Approve());
    Frames(2);
    EXPECT_EQ(celebration->full, 1) << "the celebration switches the looks";
    EXPECT_TRUE(plainBadge->objectsWhileLoggedIn[0]->activeSelf());
    EXPECT_FALSE(plainBadge->objectsWhileLoggedOut[0]->activeSelf());
    const std::string email = account->CurrentUser().email;
    // The log check further down depends on this: searching for an empty string matches at
    // position 0 in any text, so it would fail for each log entry.
    ASSERT_FALSE(email.empty());
    EXPECT_EQ(badge->username->text(), VelloraIdBadgeUiController::MaskEmail(email));
    badge->OnBadgeClicked();
    EXPECT_EQ(celebration->replays, 1) << "a press on a verified badge replays the short celebration";
    // The address may appear masked on the badge, but its full form must not be in any message
    // logged so far.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(email), std::string::npos) << e.message;

    // A badge that finds the account verified shows it without a celebration.
    auto* later = UIObject("Later");
    auto* second = later->AddComponent<VelloraIdBadgeUiController>();
    auto* quiet = later->AddComponent<AccountBadgeTestCelebration>();
    second->animatorCelebrationController = quiet;
    second->objectsWhileLoggedIn = {Object("In", later)};
    second->username = Object("Name", later)->AddComponent<engine::ui::Text>();
    // Activated only after the account was verified, so this badge never sees the change itself.
    // It must show the name at once, without a frame in between, and leave the celebration at 0.
    later->SetActive(true);
    EXPECT_TRUE(second->objectsWhileLoggedIn[0]->activeSelf());
    EXPECT_EQ(second->username->text(), VelloraIdBadgeUiController::MaskEmail(email));
    EXPECT_EQ(quiet->full, 0);
}

TEST_F(AccountBadgeTest, ABadgeThatTogglesOnlyMovesAndReports) {
    auto* go = UIObject("Badge");
    auto* container = Object("Container", go);
    auto* badge = go->AddComponent<VelloraIdBadgeUiController>();
    badge->groupContainerRect = engine::ui::RectTransform::Of(container);
    badge->telemetryEntryPointName = "main_menu";
    go->SetActive(true);
    // With a link ready to open, the absence of an opened page at the end means that the press did
    // not try, not that there was nothing to open.
    ASSERT_TRUE(Pending());
    // The container rests at a y of 295, goes to 0 on the first press and back to 295 on the
    // second. The pair of presses yields exactly one view event and one dismissal, both with the
    // entry point name set above.
    EXPECT_EQ(badge->groupContainerRect->anchoredPosition().y, 295);
    badge->OnBadgeClicked();
    EXPECT_EQ(badge->groupContainerRect->anchoredPosition().y, 0);
    badge->OnBadgeClicked();
    EXPECT_EQ(badge->groupContainerRect->anchoredPosition().y, 295);
    EXPECT_EQ(Sent("identity.badge.view"), std::vector<std::string>{"entry_point=main_menu"});
    EXPECT_EQ(Sent("identity.badge.dismissed"), std::vector<std::string>{"entry_point=main_menu"});
    EXPECT_TRUE(opened.empty());
    // In the sign-in test the same press on a pending account reports a start with the method web;
    // here neither press may report one.
    EXPECT_TRUE(Sent("identity.flow_start").empty());
}

} // namespace

// The small behaviours and labels: events on enable and disable, the platform switch, the
// build, device and joke labels, and the rainbow's cycle.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/assets/Asset.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/ColorLooks.h"
#include "game/frontend/EventOnEnable.h"
#include "game/frontend/InfoLabels.h"
#include "game/frontend/PlatformSwitches.h"
#include "game/session/AppConstants.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Each test sets up small components, activates or toggles them, and reads the counter, label,
// visibility or colour that results. Label components are put on objects that are still inactive,
// so their fields can be filled before activation makes them act. Platform and version are
// process-wide settings, which the tests that change them save first and put back at the end.
class SmallBehaviours : public testkit::WorldFixture {
protected:
    // The device label test writes and deletes a preference key; with the store in memory this
    // leaves the preferences saved on the machine alone.
    SmallBehaviours() { engine::PlayerPrefs::UseInMemoryStore(); }
    // An inactive UI object with a text reading `authored`.
    engine::ui::TextComponent* Label(const std::string& authored) {
        auto* go = engine::ui::RectTransform::Create("Label")->gameObject();
        go->SetActive(false);
        auto* text = go->AddComponent<engine::ui::Text>();
        text->SetText(authored);
        return text;
    }
};

TEST_F(SmallBehaviours, EventsOnEnableAndDisableRunAtOnceOrOneFrameLater) {
    for (bool delay : {false, true}) {
        SCOPED_TRACE(delay ? "one frame later" : "at once");
        auto* go = engine::GameObject::Create("Runner");
        int enabled = 0, disabled = 0;
        auto* onEnable = go->AddComponent<Vellora::UI::RunEventOnEnable>();
        auto* onDisable = go->AddComponent<Vellora::UI::RunEventOnDisable>();
        onEnable->delayOneFrame = onDisable->delayOneFrame = delay;
        onEnable->eventToRun.AddListener(engine::Unowned([&] { ++enabled; }));
        onDisable->eventToRun.AddListener(engine::Unowned([&] { ++disabled; }));
        // The component sat on an active object before its listener was added, so switching it off
        // and on again gives one enabling that the counter can see.
        onEnable->SetEnabled(false);
        onEnable->SetEnabled(true);
        // With the delay the count is still 0 here and becomes 1 in the next frame; without it the
        // count is 1 at once and the frame must not add a second.
        EXPECT_EQ(enabled, delay ? 0 : 1);
        Frame();
        EXPECT_EQ(enabled, 1);
        onDisable->SetEnabled(false);
        EXPECT_EQ(disabled, delay ? 0 : 1);
        Frame();
        EXPECT_EQ(disabled, 1);
        // The listeners hold references to this iteration's counters, so the object has to go
        // before they do.
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(SmallBehaviours, ThePlatformSwitchShowsTheObjectsOfTheRunningPlatformsFlag) {
    struct Case {
        engine::RuntimePlatform platform;
        bool android, steam, selectedShown;
    };
    // On Android the Android flag decides and on the Linux player the Steam flag: with just Steam
    // ticked, Android shows `off` and Linux shows `on`.
    const Case cases[] = {
        {engine::RuntimePlatform::Android, false, true, false},
        {engine::RuntimePlatform::Android, true, false, true},
        {engine::RuntimePlatform::LinuxPlayer, true, false, false},
        {engine::RuntimePlatform::LinuxPlayer, false, true, true},
    };
    const auto before = engine::Application::platform();
    for (const auto& k : cases) {
        engine::Application::SetPlatform(k.platform);
        auto* on = engine::GameObject::Create("On");
        auto* off = engine::GameObject::Create("Off");
        auto* go = engine::GameObject::Create("Enabler");
        go->SetActive(false);
        auto* enabler = go->AddComponent<Vellora::Platforms::PlatformBasedEnabler>();
        enabler->enabledOnAndroid = k.android;
        enabler->enabledOnSteam = k.steam;
        enabler->objectsWhileOnSelectedPlatforms = {on};
        enabler->objectsWhileNotOnSelectedPlatforms = {off};
        go->SetActive(true);
        EXPECT_EQ(on->activeSelf(), k.selectedShown);
        EXPECT_EQ(off->activeSelf(), !k.selectedShown);
    }
    engine::Application::SetPlatform(before);
}

TEST_F(SmallBehaviours, TheChangesetLabelJoinsTheVersionAndTheChangeset) {
    struct Case {
        int changeset;
        const char* version;
        const char* expected;
    };
    // A changeset of 57 replaces the authored text, while -1 and 0 leave it as the second part. An
    // empty version also drops the underscore, so 0 with no version gives plain "authored".
    const Case cases[] = {{57, "1.2", "1.2_57"}, {-1, "1.2", "1.2_authored"}, {57, "", "57"}, {0, "", "authored"}};
    const std::string before = engine::Application::version();
    for (const auto& k : cases) {
        engine::Application::SetVersion(k.version);
        auto* manifest = engine::Asset::CreateInstance<BuildSupport::BuildTimeInfoManifest>();
        manifest->PlasticChangesetNumber = k.changeset;
        auto* label = Label("authored");
        auto* setter = label->gameObject()->AddComponent<Orvane::UI::BuildChangesetLabelSetter>();
        setter->buildInfoManifest = manifest;
        setter->label = label;
        label->gameObject()->SetActive(true);
        EXPECT_EQ(label->text(), k.expected);
    }
    engine::Application::SetVersion(before);
    // Without a manifest the setter logs an error and leaves the text as it was.
    auto* bare = Label("x");
    bare->gameObject()->AddComponent<Orvane::UI::BuildChangesetLabelSetter>()->label = bare;
    bare->gameObject()->SetActive(true);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "BuildTimeInfoManifest reference missing on the main menu changeset label!"));
    EXPECT_EQ(bare->text(), "x");
}

TEST_F(SmallBehaviours, TheReplacementLabelsShowWhatTheyName) {
    struct Case {
        const char* authored;
        const char* storedId; // null: none stored
        bool quib;
        const char* expected;
    };
    // An absent id and a stored empty one give the same placeholder. The quib label compares
    // without regard to case, so oN and ON are replaced and off stays.
    const Case cases[] = {
        {"device", nullptr, false, "(unknown device)"},
        {"device", "", false, "(unknown device)"},
        {"device", "3f2a-id", false, "3f2a-id"},
        {"oN", nullptr, true, "QUIB MODE"},
        {"ON", nullptr, true, "QUIB MODE"},
        {"off", nullptr, true, "off"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.authored);
        // The rows share one store, so the key is cleared first; a null row then really has
        // nothing stored.
        engine::PlayerPrefs::DeleteKey("kZrtTelemetryPlayerId");
        if (k.storedId) engine::PlayerPrefs::SetString("kZrtTelemetryPlayerId", k.storedId);
        auto* label = Label(k.authored);
        // The two branches make different component types, so one is cast to the shared base to
        // give the conditional a single type.
        Vellora::UpdateLabelWithString* updater =
            k.quib ? static_cast<Vellora::UpdateLabelWithString*>(label->gameObject()->AddComponent<Vellora::UpdateLabelWithStringQuibMode>())
                   : label->gameObject()->AddComponent<Vellora::UpdateLabelWithStringDeviceId>();
        updater->text = label;
        label->gameObject()->SetActive(true);
        EXPECT_EQ(label->text(), k.expected);
    }
    // Without an account the id label keeps its text.
    auto* account = Label("no account");
    account->gameObject()->AddComponent<Vellora::UpdateLabelWithStringVelloraId>()->text = account;
    account->gameObject()->SetActive(true);
    EXPECT_EQ(account->text(), "no account");
}

TEST_F(SmallBehaviours, TheRainbowAtHalfSpeedRunsThroughAllHuesInTwoSeconds) {
    auto* go = engine::ui::RectTransform::Create("Rainbow")->gameObject();
    go->SetActive(false);
    auto* image = go->AddComponent<engine::ui::Image>();
    auto* rainbow = go->AddComponent<Orvane::UI::RainbowImageAnimator>();
    rainbow->speed = 0.5f;
    go->SetActive(true);
    // 50 frames of 0.02 s are one second, which at speed 0.5 moves the hue by 0.5, half way round
    // the wheel: cyan, with no red and full green and blue.
    Frames(50, 0.02f);
    EXPECT_NEAR(rainbow->hue, 0.5f, 1e-3f);
    const engine::Color cyan = image->color();
    EXPECT_NEAR(cyan.r, 0, 1e-3f);
    EXPECT_NEAR(cyan.g, 1, 1e-3f);
    EXPECT_NEAR(cyan.b, 1, 1e-3f);
    Frames(49, 0.02f);
    EXPECT_NEAR(rainbow->hue, 0.99f, 1e-3f);
    Frame(0.02f);
    // The hundredth frame brings the sum to about 1, which rounding may leave just under 1 or wrap
    // to about 0; taking the smaller distance to either end accepts both.
    EXPECT_NEAR(std::min(rainbow->hue, 1 - rainbow->hue), 0, 1e-3f) << "two seconds bring it round to red";
}

} // namespace

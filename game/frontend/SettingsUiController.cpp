/*
 * Runs the settings screen from opening to closing. OnEnable fills the lists, loads the stored
 * values and then attaches the change handlers; OnDisable detaches them and writes the values
 * back. Three tables of rows tie widgets to their preference keys and to builders or handlers, so
 * that setup, saving and language changes can loop over them. A choice from a graphics list
 * travels as an index, which the handler clamps and looks up in the same list the builder took its
 * labels from. Mouse and touch sensitivity share one key and one cached value.
 */
#include "game/frontend/SettingsUiController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Browser.h"
#include "engine/render/Screen.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "framework/async/TaskExtensions.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/audio/AudioMixerManager.h"
#include "game/frontend/GraphicsQualityManager.h"
#include "game/frontend/ViewSettingsTabController.h"
#include "game/input/InputManager.h"
#include "game/session/AppConstants.h"
#include "game/uicommon/AnimatedButtonController.h"
#include "game/uicommon/AnimatedDropdownController.h"
#include "game/uicommon/AnimatedSliderController.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewUIController.h"
#include "game/utilities/DebugHelper.h"
#include "vellora/VLManager.h"
#include "vellora/user/VelloraUserManager.h"

#include <algorithm>
#include <cctype>

namespace Orvane::UI {

namespace {
using KestrumGames::Localization::LocalizationUtilities;
using Mixer = Orvane::Audio::AudioMixerManager;
using Input = Orvane::Input::InputManager;
// Serves both as the reset value and as the fallback when no sensitivity is stored.
// cachedMouseSensitivity in the header starts from its own literal 7, so the two must change
// together.
constexpr float kDefaultSensitivity = 7;

// Works byte by byte. The cast to unsigned char is needed because std::toupper is undefined for
// negative values, which a plain char from a non-ASCII translation can hold.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the list's own order, so option n stands for entry n, and the change handlers rely on
// that. It only adds, so the builders clear the dropdown first.
template <class List>
void Labels(engine::ui::Dropdown* dropdown, const List& list) {
    std::vector<std::string> texts;
    for (const auto& entry : list) texts.push_back(LocalizationUtilities::Translate(entry.Label));
    dropdown->AddOptions(texts);
}

// The inversion lists are the vsync list's off/on labels.
void InversionOptions(engine::ui::Dropdown* dropdown, bool quib) {
    if (!dropdown) return;
    // Cleared before the config check, so a missing config leaves an empty list and not the labels
    // of an earlier build.
    dropdown->ClearOptions();
    KestrumGames::Graphics::GraphicsQualityConfig* config = KestrumGames::Graphics::GraphicsQualityManager::Config();
    if (!config) return;
    std::vector<std::string> texts;
    for (const auto& entry : config->VSyncSettings) {
        std::string text = LocalizationUtilities::Translate(entry.Label);
        // The test runs on the translated text and ignores case: On and ON both become QUIB MODE,
        // while a translation spelled otherwise keeps its label. Only the mouse vertical builder
        // passes true. The position in the list, and so the stored index, is the same either way.
        texts.push_back(quib && Upper(text) == "ON" ? std::string("QUIB MODE") : text);
    }
    dropdown->AddOptions(texts);
}
} // namespace

void SettingsUiController::ViewAndButtonPair::Reflect(engine::FieldVisitor& v) {
    v("tab", tab);
    v("view", view);
}

// The strings are separate from the member names, so renaming a member does not rename its
// reflected entry. A new widget field needs its own line here to be visited.
void SettingsUiController::Reflect(engine::FieldVisitor& v) {
    v("settingsViewGroup", settingsViewGroup);
    v("settingsViews", settingsViews);
    v("onSettingsMenuReset", onSettingsMenuReset);
    v("mouseSensitivitySlider", mouseSensitivitySlider);
    v("gamepadSensitivitySlider", gamepadSensitivitySlider);
    v("touchSensitivitySlider", touchSensitivitySlider);
    v("mouseLookInvertYDropDown", mouseLookInvertYDropDown);
    v("mouseLookInvertXDropDown", mouseLookInvertXDropDown);
    v("gamepadLookInvertYDropDown", gamepadLookInvertYDropDown);
    v("gamepadLookInvertXDropDown", gamepadLookInvertXDropDown);
    v("windowModeDropDown", windowModeDropDown);
    v("resolutionDropDown", resolutionDropDown);
    v("qualitySettingDropDown", qualitySettingDropDown);
    v("vsyncDropDown", vsyncDropDown);
    v("fpsLimitDropDown", fpsLimitDropDown);
    v("msaaDropDown", msaaDropDown);
    v("masterSlider", masterSlider);
    v("musicSlider", musicSlider);
    v("sfxSlider", sfxSlider);
    v("voiceSlider", voiceSlider);
    v("microphoneDropDown", microphoneDropDown);
}

// These strings are the names the methods are registered under, and the compiler does not compare
// them with the method names. The base class adds its own entries first.
void SettingsUiController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetSettingsTabByIndex", &SettingsUiController::SetSettingsTabByIndex);
    m("CycleSettingsTabsRight", &SettingsUiController::CycleSettingsTabsRight);
    m("CycleSettingsTabsLeft", &SettingsUiController::CycleSettingsTabsLeft);
    m("NewLanguageSelectedSetup", &SettingsUiController::NewLanguageSelectedSetup);
    m("ShowTermsOfService", &SettingsUiController::ShowTermsOfService);
    m("ShowPrivacyPolicy", &SettingsUiController::ShowPrivacyPolicy);
    m("ShowHelpFAQ", &SettingsUiController::ShowHelpFAQ);
    m("VelloraIdDisconnect", &SettingsUiController::VelloraIdDisconnect);
}

// ---- links

std::string SettingsUiController::TermsOfServiceURL() { return AppConstants::TermsOfServiceURL(); }
std::string SettingsUiController::PrivacyPolicyURL() { return AppConstants::PrivacyPolicyURL(); }
// Cuts the last 15 characters, the length of /tos/index.html, from the terms address and adds
// /contact.html, so base/tos/index.html gives base/contact.html. The cut goes by length without
// comparing the text, so the terms address has to end in that path. An address shorter than 15
// characters is kept whole.
std::string SettingsUiController::HelpFAQURL() {
    std::string tos = AppConstants::TermsOfServiceURL();
    const std::string path = "/tos/index.html";
    if (tos.size() >= path.size()) tos.erase(tos.size() - path.size());
    return tos + "/contact.html";
}

bool SettingsUiController::IsOpenableLink(const std::string& url) {
    auto startsWith = [&](const std::string& prefix) { return url.compare(0, prefix.size(), prefix) == 0; };
    // The scheme fills positions 0 to 7, so position 8 is where the host begins. The size test
    // runs first to keep url[8] in range. A bare scheme, or one followed by a third slash, is
    // refused, and matching is case-sensitive.
    if (startsWith("https://")) return url.size() > 8 && url[8] != '/';
    for (const char* local : {"http://127.0.0.1/", "http://127.0.0.1:", "http://localhost/", "http://localhost:"})
        if (startsWith(local)) return true;
    return false;
}

// The three Show methods all come through here, so the link check applies to each of them. A
// refused address is logged and the browser is not called.
void SettingsUiController::OpenLink(const std::string& url) {
    if (!IsOpenableLink(url)) {
        engine::Debug::LogWarning("A settings link that is not a secure address was not opened", this);
        return;
    }
    engine::platform::Browser::OpenURL(url);
}

void SettingsUiController::ShowTermsOfService() { OpenLink(TermsOfServiceURL()); }
void SettingsUiController::ShowPrivacyPolicy() { OpenLink(PrivacyPolicyURL()); }
void SettingsUiController::ShowHelpFAQ() { OpenLink(HelpFAQURL()); }

// Starts the log-out without waiting for it: the task is handed to Forget, so this can return
// before the log-out is done, and its result is not looked at here. Without the root or the user
// manager nothing happens.
void SettingsUiController::VelloraIdDisconnect() {
    auto* root = Vellora::Common::VLManager::Instance();
    auto* users = root ? root->GetVelloraUserManager() : nullptr;
    if (!users) return;
    KestrumGames::Async::Extensions::TaskExtensions::Forget(users->LogoutFromVerifiedAccount());
}

// ---- option builders

void SettingsUiController::SetupMouseVerticalAxisDropdown(engine::ui::Dropdown* d) { InversionOptions(d, true); }
void SettingsUiController::SetupMouseHorizontalAxisDropdown(engine::ui::Dropdown* d) { InversionOptions(d, false); }
void SettingsUiController::SetupControllerVerticalAxisDropdown(engine::ui::Dropdown* d) { InversionOptions(d, false); }
void SettingsUiController::SetupControllerHorizontalAxisDropdown(engine::ui::Dropdown* d) { InversionOptions(d, false); }

void SettingsUiController::SetupWindowModeDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config()) Labels(d, c->WindowModes);
}

// Labels such as 1920x1080 come from the screen's own list; the config is only tested for
// presence. OnResolutionDropdownChanged indexes that same list, so sorting or filtering it here
// alone would make a choice pick the wrong size.
void SettingsUiController::SetupResolutionDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (!KestrumGames::Graphics::GraphicsQualityManager::Config()) return;
    std::vector<std::string> texts;
    for (const auto& r : engine::render::Screen::resolutions()) texts.push_back(engine::Format("{0}x{1}", r.width, r.height));
    d->AddOptions(texts);
}

// Must read the same platform list as OnQualitySettingDropdownChanged, or the chosen index would
// select another level than the one shown.
void SettingsUiController::SetupQualitySettingDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config()) Labels(d, c->GetQualitySettingsForPlatform());
}

void SettingsUiController::SetupVSyncDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config()) Labels(d, c->VSyncSettings);
}

void SettingsUiController::SetupFPSLimitDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config()) Labels(d, c->FPSLimitSettings);
}

void SettingsUiController::SetupMSAADropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    if (auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config()) Labels(d, c->MSAASettings);
}

// The order follows MicrophoneMode, push to talk at 0 and toggle at 1, because the index is what
// gets stored. No graphics config is needed, as both labels have fixed translation keys.
void SettingsUiController::SetupMicrophoneDropdown(engine::ui::Dropdown* d) {
    if (!d) return;
    d->ClearOptions();
    d->AddOptions(std::vector<std::string>{LocalizationUtilities::Translate(std::string("settings_talk_dropdown_op_ptt")),
                                           LocalizationUtilities::Translate(std::string("settings_talk_dropdown_op_toggle"))});
}

// ---- the graphics lists and their keys, in the screen's order

namespace {
// One graphics option. Widget and handler are member pointers, so a row needs no controller until
// it is applied with this->*. Key and default are functions, so they are asked for at each use and
// not fixed when the table is built.
struct GraphicsRow {
    engine::Ref<SettingsUiController::Dropdown> SettingsUiController::* widget;
    void (*build)(engine::ui::Dropdown*);
    std::string (*key)();
    int (*defaultIndex)();
    void (SettingsUiController::*handler)(int);
};
// Turns the default into a position in the vsync list, off at 0 and on at 1, with the int
// signature that GraphicsRow needs.
int VSyncDefaultIndex() { return KestrumGames::Graphics::GraphicsQualityManager::VSyncDefaultValue() ? 1 : 0; }
// OnEnable, SubscribeHandlers, SavePreferences and NewLanguageSelectedSetup all walk this table,
// so one row brings an option into all four. The types would not catch a row that mixes the
// builder of one option with the key or handler of another.
const GraphicsRow kGraphicsRows[] = {
    {&SettingsUiController::windowModeDropDown, &SettingsUiController::SetupWindowModeDropdown,
     &KestrumGames::Graphics::GraphicsQualityManager::WindowModePrefKey, &KestrumGames::Graphics::GraphicsQualityManager::WindowModeDefaultValue,
     &SettingsUiController::OnWindowModeDropdownChanged},
    {&SettingsUiController::resolutionDropDown, &SettingsUiController::SetupResolutionDropdown,
     &KestrumGames::Graphics::GraphicsQualityManager::ResolutionPrefKey, &KestrumGames::Graphics::GraphicsQualityManager::ResolutionDefaultValue,
     &SettingsUiController::OnResolutionDropdownChanged},
    {&SettingsUiController::qualitySettingDropDown, &SettingsUiController::SetupQualitySettingDropdown,
     &KestrumGames::Graphics::GraphicsQualityManager::QualitySettingPrefKey, &KestrumGames::Graphics::GraphicsQualityManager::QualitySettingDefaultValue,
     &SettingsUiController::OnQualitySettingDropdownChanged},
    {&SettingsUiController::vsyncDropDown, &SettingsUiController::SetupVSyncDropdown, &KestrumGames::Graphics::GraphicsQualityManager::VSyncPrefKey,
     &VSyncDefaultIndex, &SettingsUiController::OnVSyncDropdownChanged},
    {&SettingsUiController::fpsLimitDropDown, &SettingsUiController::SetupFPSLimitDropdown,
     &KestrumGames::Graphics::GraphicsQualityManager::FPSLimitPrefKey, &KestrumGames::Graphics::GraphicsQualityManager::FPSLimitDefaultValue,
     &SettingsUiController::OnFPSLimitDropdownChanged},
    {&SettingsUiController::msaaDropDown, &SettingsUiController::SetupMSAADropdown, &KestrumGames::Graphics::GraphicsQualityManager::MSAAPrefKey,
     &KestrumGames::Graphics::GraphicsQualityManager::MSAADefaultValue, &SettingsUiController::OnMSAADropdownChanged},
};

// Has no builder and no default, since a slider has no labels to fill and all volumes use
// Mixer::DefaultVolumeSetting for both reset and fallback. A language change therefore skips these
// rows.
struct VolumeRow {
    engine::Ref<SettingsUiController::Slider> SettingsUiController::* widget;
    std::string (*key)();
    void (SettingsUiController::*handler)(float);
};
const VolumeRow kVolumeRows[] = {
    {&SettingsUiController::masterSlider, &Mixer::MasterVolumePrefKey, &SettingsUiController::OnMasterSliderChanged},
    {&SettingsUiController::musicSlider, &Mixer::MusicVolumePrefKey, &SettingsUiController::OnMusicSliderChanged},
    {&SettingsUiController::sfxSlider, &Mixer::SfxVolumePrefKey, &SettingsUiController::OnSfxSliderChanged},
    {&SettingsUiController::voiceSlider, &Mixer::VoiceVolumePrefKey, &SettingsUiController::OnVoiceSliderChanged},
};

// Carries no handler: a new inversion choice stays in its widget until SavePreferences stores it.
// The reset index is 0 for all rows and is passed by the callers.
struct InversionRow {
    engine::Ref<SettingsUiController::Dropdown> SettingsUiController::* widget;
    void (*build)(engine::ui::Dropdown*);
    const char* key;
};
// The order matters: OnEnable takes rows 0 and 1 as the mouse pair and rows 2 and 3 as the gamepad
// pair, with fixed loop bounds. A fifth row would be saved and rebuilt on a language change, but
// not set up on opening until those bounds change.
const InversionRow kInversionRows[] = {
    {&SettingsUiController::mouseLookInvertYDropDown, &SettingsUiController::SetupMouseVerticalAxisDropdown,
     Input::MouseLookInvertYPrefKey},
    {&SettingsUiController::mouseLookInvertXDropDown, &SettingsUiController::SetupMouseHorizontalAxisDropdown,
     Input::MouseLookInvertXPrefKey},
    {&SettingsUiController::gamepadLookInvertYDropDown, &SettingsUiController::SetupControllerVerticalAxisDropdown,
     Input::GamepadLookInvertYPrefKey},
    {&SettingsUiController::gamepadLookInvertXDropDown, &SettingsUiController::SetupControllerHorizontalAxisDropdown,
     Input::GamepadLookInvertXPrefKey},
};

// Options come first, so that the two indexes refer to a list that is already filled. The widget
// must not be null, but its inner dropdown may be, as the builders return at once for null.
void SetUpDropdown(SettingsUiController::Dropdown* widget, void (*build)(engine::ui::Dropdown*), int resetIndex, int current) {
    build(widget->dropdown.Get());
    widget->SetDefaultValue(resetIndex);
    widget->SetCurrentValue(current);
}
} // namespace

// ---- opening and closing

void SettingsUiController::OnEnable() {
    // Hiding comes before the first tab is shown; the other way round, that tab's view would be
    // hidden again.
    if (auto* group = settingsViewGroup.Get()) group->HideAllViews();
    onSettingsMenuReset.Invoke();
    currentTabIndex = 0;
    // The guard keeps an empty tab list from logging an error, since 0 is then out of range.
    if (!settingsViews.empty()) SetSettingsTabByIndex(0);

    // Attached before the values are set, unlike the other handlers, so that a change raised while
    // loading reaches cachedMouseSensitivity. SavePreferences writes that field and not the
    // sliders' own values.
    for (auto* s : {mouseSensitivitySlider.Get(), touchSensitivitySlider.Get()})
        if (s) s->onValueChanged.AddListener({this, &SettingsUiController::MouseSensitivityChanged});
    auto setSlider = [](Slider* s, float reset, float value) {
        s->SetDefaultValue(reset);
        s->SetCurrentValue(value);
    };
    if (auto* s = mouseSensitivitySlider.Get())
        setSlider(s, kDefaultSensitivity, engine::PlayerPrefs::GetFloat(Input::MousePrefKey, kDefaultSensitivity));
    for (size_t i = 0; i < 2; ++i)
        if (auto* d = (this->*kInversionRows[i].widget).Get())
            SetUpDropdown(d, kInversionRows[i].build, 0, engine::PlayerPrefs::GetInt(kInversionRows[i].key, 0));
    if (auto* s = gamepadSensitivitySlider.Get())
        setSlider(s, kDefaultSensitivity, engine::PlayerPrefs::GetFloat(Input::GamepadPrefKey, kDefaultSensitivity));
    for (size_t i = 2; i < 4; ++i)
        if (auto* d = (this->*kInversionRows[i].widget).Get())
            SetUpDropdown(d, kInversionRows[i].build, 0, engine::PlayerPrefs::GetInt(kInversionRows[i].key, 0));
    if (auto* s = touchSensitivitySlider.Get())
        setSlider(s, kDefaultSensitivity, engine::PlayerPrefs::GetFloat(Input::MousePrefKey, kDefaultSensitivity));

    // SubscribeHandlers and SavePreferences make the same test, so while the manager is absent the
    // graphics widgets are neither filled nor written over the stored choices.
    if (KestrumGames::Graphics::GraphicsQualityManager::Instance())
        for (const auto& row : kGraphicsRows)
            if (auto* d = (this->*row.widget).Get())
                SetUpDropdown(d, row.build, row.defaultIndex(), engine::PlayerPrefs::GetInt(row.key(), row.defaultIndex()));
    for (const auto& row : kVolumeRows)
        if (auto* s = (this->*row.widget).Get())
            setSlider(s, Mixer::DefaultVolumeSetting(), engine::PlayerPrefs::GetFloat(row.key(), Mixer::DefaultVolumeSetting()));
    // Toggle, at index 1, is both the reset choice and the fallback when nothing is stored.
    if (auto* d = microphoneDropDown.Get())
        SetUpDropdown(d, &SettingsUiController::SetupMicrophoneDropdown, 1, engine::PlayerPrefs::GetInt(kTalkModeDropdown, 1));
    // Only now: setting the stored values must not apply them again.
    SubscribeHandlers(true);
    // Added last here and removed first in OnDisable, so a language event arrives only while the
    // option handlers are attached.
    engine::localization::LocalizationManager::LanguageChanged().Add({this, &SettingsUiController::NewLanguageSelectedSetup});
}

// Undoes OnEnable and saves last, reading the values the widgets still hold. Each Remove has to
// name the same object and method as its Add, or the listener would stay attached and be doubled
// at the next opening.
void SettingsUiController::OnDisable() {
    engine::localization::LocalizationManager::LanguageChanged().Remove({this, &SettingsUiController::NewLanguageSelectedSetup});
    SubscribeHandlers(false);
    for (auto* s : {mouseSensitivitySlider.Get(), touchSensitivitySlider.Get()})
        if (s) s->onValueChanged.RemoveListener({this, &SettingsUiController::MouseSensitivityChanged});
    SavePreferences();
}

// One walk serves both directions, so the rows attached on opening are the rows detached on
// closing. The sensitivity listener is handled by the callers because it is needed before the
// values are loaded.
void SettingsUiController::SubscribeHandlers(bool subscribe) {
    if (KestrumGames::Graphics::GraphicsQualityManager::Instance())
        for (const auto& row : kGraphicsRows)
            if (auto* d = (this->*row.widget).Get()) {
                engine::EventList<int>::Listener handler{this, row.handler};
                subscribe ? d->onValueChanged.AddListener(handler) : d->onValueChanged.RemoveListener(handler);
            }
    for (const auto& row : kVolumeRows)
        if (auto* s = (this->*row.widget).Get()) {
            engine::EventList<float>::Listener handler{this, row.handler};
            subscribe ? s->onValueChanged.AddListener(handler) : s->onValueChanged.RemoveListener(handler);
        }
    if (auto* d = microphoneDropDown.Get()) {
        engine::EventList<int>::Listener handler{this, &SettingsUiController::OnMicrophoneDropdownChanged};
        subscribe ? d->onValueChanged.AddListener(handler) : d->onValueChanged.RemoveListener(handler);
    }
}

void SettingsUiController::SavePreferences() {
    // Two sliders share this key, so the cached value is written and not either slider's own. If
    // neither exists, the stored value is left as it was.
    if (mouseSensitivitySlider.Get() || touchSensitivitySlider.Get())
        engine::PlayerPrefs::SetFloat(Input::MousePrefKey, cachedMouseSensitivity);
    for (const auto& row : kInversionRows)
        if (auto* d = (this->*row.widget).Get()) engine::PlayerPrefs::SetInt(row.key, d->CurrentValue());
    if (auto* s = gamepadSensitivitySlider.Get()) engine::PlayerPrefs::SetFloat(Input::GamepadPrefKey, s->CurrentValue);
    // Called after the sensitivity and inversion keys are set, so that a reader of those keys gets
    // the new values.
    Input::InitializeLookSensitivity();
    Input::InitializeFromInputIconsBindings();
    // What is stored is the position in the list, not the mode or level itself, so reordering a
    // config list changes the meaning of values already stored. A row whose key comes back empty
    // is skipped.
    if (KestrumGames::Graphics::GraphicsQualityManager::Instance())
        for (const auto& row : kGraphicsRows)
            if (auto* d = (this->*row.widget).Get(); d && !row.key().empty()) engine::PlayerPrefs::SetInt(row.key(), d->CurrentValue());
    for (const auto& row : kVolumeRows)
        if (auto* s = (this->*row.widget).Get(); s && !row.key().empty()) engine::PlayerPrefs::SetFloat(row.key(), s->CurrentValue);
    if (auto* d = microphoneDropDown.Get()) engine::PlayerPrefs::SetInt(kTalkModeDropdown, d->CurrentValue());
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Flush();
}

// ---- option handlers

void SettingsUiController::MouseSensitivityChanged(float newValue) {
    cachedMouseSensitivity = newValue;
    // The comparison ends the echo between the two sliders. If mouse goes from 7 to 9, touch still
    // holds 7 and is set to 9; a change raised by that finds both at 9 and sets nothing more.
    for (auto* s : {mouseSensitivitySlider.Get(), touchSensitivitySlider.Get()})
        if (s && s->CurrentValue != newValue) s->SetCurrentValue(newValue);
}

// The four volume handlers pass the value on unscaled, so the slider's range is the range the
// mixer receives.
void SettingsUiController::OnMasterSliderChanged(float value) { Mixer::SetMasterBusVolume(value); }
void SettingsUiController::OnMusicSliderChanged(float value) { Mixer::SetMusicBusVolume(value); }
void SettingsUiController::OnSfxSliderChanged(float value) { Mixer::SetSfxBusVolume(value); }
void SettingsUiController::OnVoiceSliderChanged(float value) { Mixer::SetVoiceBusVolume(value); }

void SettingsUiController::OnWindowModeDropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config();
    // An empty list has no index to clamp to, so it is ruled out before the lookup. The other
    // graphics handlers do the same.
    if (!m || !c || c->WindowModes.empty()) return;
    DebugHelper::VobranPrint(engine::Format("[Window] Requested {0}", index));
    const int i = KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, c->WindowModes.size());
    DebugHelper::VobranPrint(engine::Format("[Window] Clamped to {0}", i));
    const auto mode = c->WindowModes[static_cast<size_t>(i)].Mode;
    DebugHelper::VobranPrint("[Window] Picked " + std::string(engine::EnumName(mode)));
    m->SetWindowMode(mode);
}

// The list is fetched again on each change, so the index is clamped against its present length,
// which may differ from the one the labels were built from.
void SettingsUiController::OnResolutionDropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    const auto& list = engine::render::Screen::resolutions();
    if (!m || list.empty()) return;
    const auto& r = list[static_cast<size_t>(KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, list.size()))];
    m->SetResolution(r.width, r.height);
}

// Hands on the entry's Level and not the index, so the platform's list may order or leave out
// levels as it likes.
void SettingsUiController::OnQualitySettingDropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config();
    if (!m || !c || c->GetQualitySettingsForPlatform().empty()) return;
    const auto& list = c->GetQualitySettingsForPlatform();
    m->SetQualitySetting(list[static_cast<size_t>(KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, list.size()))].Level);
}

// The entry's own VSync value decides here, not its position. VSyncDefaultIndex and the inversion
// lists do count on off at 0 and on at 1.
void SettingsUiController::OnVSyncDropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config();
    if (!m || !c || c->VSyncSettings.empty()) return;
    m->SetVSync(c->VSyncSettings[static_cast<size_t>(KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, c->VSyncSettings.size()))].VSync);
}

void SettingsUiController::OnFPSLimitDropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config();
    if (!m || !c || c->FPSLimitSettings.empty()) return;
    m->SetFPSLimit(
        c->FPSLimitSettings[static_cast<size_t>(KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, c->FPSLimitSettings.size()))].FPSLimit);
}

void SettingsUiController::OnMSAADropdownChanged(int index) {
    auto* m = KestrumGames::Graphics::GraphicsQualityManager::Instance();
    auto* c = KestrumGames::Graphics::GraphicsQualityManager::Config();
    if (!m || !c || c->MSAASettings.empty()) return;
    m->SetMSAA(c->MSAASettings[static_cast<size_t>(KestrumGames::Graphics::GraphicsQualityManager::ClampIndex(index, c->MSAASettings.size()))].MSAA);
}

// Labels are translated when a list is built, so a language change means building each list anew.
// Sliders have no such labels and are left out.
void SettingsUiController::NewLanguageSelectedSetup() {
    auto redo = [](Dropdown* d, void (*build)(engine::ui::Dropdown*), int resetIndex, int stored) {
        if (!d) return;
        build(d->dropdown.Get());
        d->SetDefaultValue(resetIndex);
        // Passing through -1 makes the next call a real change of value even when the stored
        // index, 0 or more, equals the one shown before.
        d->SetCurrentValue(-1);
        d->SetCurrentValue(stored);
    };
    for (const auto& row : kInversionRows)
        redo((this->*row.widget).Get(), row.build, 0, engine::PlayerPrefs::GetInt(row.key, 0));
    if (KestrumGames::Graphics::GraphicsQualityManager::Instance())
        for (const auto& row : kGraphicsRows)
            redo((this->*row.widget).Get(), row.build, row.defaultIndex(), engine::PlayerPrefs::GetInt(row.key(), row.defaultIndex()));
    redo(microphoneDropDown.Get(), &SettingsUiController::SetupMicrophoneDropdown, 1,
         engine::PlayerPrefs::GetInt(kTalkModeDropdown, 1));
}

// ---- tabs

bool SettingsUiController::IsTabEnabled(int index) const {
    // An index outside the list counts as disabled, as does an entry without a tab, so callers may
    // ask about any number.
    if (index < 0 || index >= static_cast<int>(settingsViews.size())) return false;
    auto* tab = settingsViews[static_cast<size_t>(index)].tab.Get();
    return tab && tab->gameObject()->activeInHierarchy();
}

// Starts one step beyond fromIndex and does not wrap round. With four tabs and tab 2 inactive,
// going forward from 1 skips 2 and returns 3; going forward from 3 returns -1.
int SettingsUiController::FindNextEnabledTab(int fromIndex, bool backward) const {
    const int step = backward ? -1 : 1;
    for (int i = fromIndex + step; i >= 0 && i < static_cast<int>(settingsViews.size()); i += step)
        if (IsTabEnabled(i)) return i;
    return -1;
}

// Gives 0 also when no tab is enabled or the list is empty, so a caller that needs to tell these
// apart must ask IsTabEnabled(0) too.
int SettingsUiController::FindFirstEnabledTab() const {
    for (int i = 0; i < static_cast<int>(settingsViews.size()); ++i)
        if (IsTabEnabled(i)) return i;
    return 0;
}

// Redraws the tabs for currentTabIndex without showing a view. With an empty list it stops at the
// range check, as count is 0.
void SettingsUiController::TabsInitialConfig() {
    const int count = static_cast<int>(settingsViews.size());
    for (auto& pair : settingsViews)
        if (auto* tab = pair.tab.Get()) tab->SetNomalTab(false, false);
    if (currentTabIndex < 0 || currentTabIndex >= count) return;
    if (auto* tab = settingsViews[static_cast<size_t>(currentTabIndex)].tab.Get())
        tab->SetNegativeTab(currentTabIndex != 0, currentTabIndex != count - 1);
}

// A bad index is refused before anything is touched, so the current tab and view stay as they
// were.
void SettingsUiController::SetSettingsTabByIndex(int index) {
    const int count = static_cast<int>(settingsViews.size());
    if (index < 0 || index >= count) {
        engine::Debug::LogError(engine::Format("Settings tab index {0} is out of range!", index), this);
        return;
    }
    for (auto& pair : settingsViews)
        if (auto* tab = pair.tab.Get()) tab->SetNomalTab(false, false);
    currentTabIndex = index;
    // The flags go by position alone: of four tabs, index 0 passes false and true, index 3 true
    // and false. ShowTab asks for enabled neighbours instead.
    if (auto* tab = settingsViews[static_cast<size_t>(index)].tab.Get()) tab->SetNegativeTab(index != 0, index != count - 1);
    if (auto* view = settingsViews[static_cast<size_t>(index)].view.Get()) view->Show();
}

// The search runs before any change, so at the last enabled tab the current one keeps its state.
// Only the old tab needs resetting here, and currentTabIndex moves on before the new tab is shown.
void SettingsUiController::CycleSettingsTabs(bool backward) {
    const int next = FindNextEnabledTab(currentTabIndex, backward);
    if (next < 0) return;
    if (currentTabIndex >= 0 && currentTabIndex < static_cast<int>(settingsViews.size()))
        if (auto* old = settingsViews[static_cast<size_t>(currentTabIndex)].tab.Get()) old->SetNomalTab(false, false);
    currentTabIndex = next;
    ShowTab(next, true);
}

// The index must be in range, as it is used unchecked; CycleSettingsTabs passes only what
// FindNextEnabledTab found. The two flags tell the tab whether an enabled one lies before and
// after it.
void SettingsUiController::ShowTab(int index, bool selectFirst) {
    const auto& pair = settingsViews[static_cast<size_t>(index)];
    if (auto* tab = pair.tab.Get())
        tab->SetNegativeTab(FindNextEnabledTab(index, true) >= 0, FindNextEnabledTab(index, false) >= 0);
    auto* view = pair.view.Get();
    if (!view) return;
    view->Show();
    if (!selectFirst) return;
    // Selects only after the view is shown, and only if its first selectable carries an
    // AnimatedButtonController; otherwise no button is selected here.
    if (auto* first = view->firstSelectedSelectable.Get())
        if (auto* button = first->GetComponent<KestrumGames::UI::Common::AnimatedButtonController>()) button->Select();
}

} // namespace Orvane::UI

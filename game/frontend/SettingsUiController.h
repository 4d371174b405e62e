/*
 * Declares one component whose public references are filled through Reflect and whose actions can
 * be reached by name through Methods. The controller keeps little state of its own, namely the
 * current tab and the shared mouse and touch sensitivity; the other choices live in the widgets
 * between opening and closing. Any widget reference may be missing, and the code that uses it then
 * passes over that option.
 */
#pragma once
// The settings screen: tabs over the views of a view group; look sensitivity and inversion,
// the graphics options, the four volumes, the talk mode, the publisher's links and the
// account log-out. It reads every option when it opens, applies graphics and volumes at
// once, and writes everything back and flushes the preferences when it closes.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine::ui {
// These types appear below only as pointers or Ref arguments, so declaring them is enough. The
// source file includes their full headers.
class Dropdown;
}
namespace KestrumGames::UI::Common {
class AnimatedDropdownController;
class AnimatedSliderController;
class ViewUIController;
} // namespace KestrumGames::UI::Common
namespace Orvane::UICommon {
class ViewGroupUIController;
} // namespace Orvane::UICommon

namespace Orvane::Frontend {
class ViewSettingsTabController;
}

namespace Orvane::UI {

class SettingsUiController : public engine::Behaviour {
    ENGINE_COMPONENT(SettingsUiController)

public:
    using Dropdown = KestrumGames::UI::Common::AnimatedDropdownController;
    using Slider = KestrumGames::UI::Common::AnimatedSliderController;
    // The numbers equal the option positions in SetupMicrophoneDropdown and are what the talk mode
    // key stores, so they must not be renumbered on their own.
    enum class MicrophoneMode : std::int32_t { PushToTalk = 0, Toggle = 1 };
    // Joins a tab with the view it opens. Either reference may be empty: the tab methods test each
    // before use.
    struct ViewAndButtonPair {
        engine::Ref<Frontend::ViewSettingsTabController> tab;
        engine::Ref<KestrumGames::UI::Common::ViewUIController> view;
        void Reflect(engine::FieldVisitor& v);
    };

    // The text is the name the stored choice is found under, so changing it would make players
    // fall back to the default.
    static constexpr const char* kTalkModeDropdown = "kMicrophoneDropdownTalkMode";
    static const char* TalkModePrefKey() { return kTalkModeDropdown; }
    static std::string TermsOfServiceURL();
    static std::string PrivacyPolicyURL();
    static std::string HelpFAQURL();
    // Only secure links, or plain ones to this machine (the embedded publisher's pages).
    static bool IsOpenableLink(const std::string& url);

    engine::Ref<UICommon::ViewGroupUIController> settingsViewGroup;
    // The order is the tab order: an index here is what SetSettingsTabByIndex takes and what
    // currentTabIndex holds.
    std::vector<ViewAndButtonPair> settingsViews;
    // Raised on each opening, after the views are hidden and before the first tab is shown.
    engine::EventList<> onSettingsMenuReset;
    // Mouse and touch mirror each other through MouseSensitivityChanged; the gamepad slider stands
    // alone with its own key.
    engine::Ref<Slider> mouseSensitivitySlider, gamepadSensitivitySlider, touchSensitivitySlider;
    engine::Ref<Dropdown> mouseLookInvertYDropDown, mouseLookInvertXDropDown, gamepadLookInvertYDropDown,
        gamepadLookInvertXDropDown;
    engine::Ref<Dropdown> windowModeDropDown, resolutionDropDown, qualitySettingDropDown, vsyncDropDown, fpsLimitDropDown,
        msaaDropDown;
    engine::Ref<Slider> masterSlider, musicSlider, sfxSlider, voiceSlider;
    engine::Ref<Dropdown> microphoneDropDown;
    int currentTabIndex = 0;
    // The value saved for both mouse and touch. It starts at the same 7 as kDefaultSensitivity in
    // the source file.
    float cachedMouseSensitivity = 7;

    // ---- tabs
    void SetSettingsTabByIndex(int index);
    // Right means a higher index and left a lower one. Neither wraps round at the ends.
    void CycleSettingsTabsRight() { CycleSettingsTabs(false); }
    void CycleSettingsTabsLeft() { CycleSettingsTabs(true); }
    void CycleSettingsTabs(bool backward);
    void TabsInitialConfig();
    int FindNextEnabledTab(int fromIndex, bool backward) const;
    bool IsTabEnabled(int index) const;
    int FindFirstEnabledTab() const;

    // ---- options
    void MouseSensitivityChanged(float newValue);
    void OnMasterSliderChanged(float value);
    void OnMusicSliderChanged(float value);
    void OnSfxSliderChanged(float value);
    void OnVoiceSliderChanged(float value);
    void OnWindowModeDropdownChanged(int index);
    void OnResolutionDropdownChanged(int index);
    void OnQualitySettingDropdownChanged(int index);
    void OnVSyncDropdownChanged(int index);
    void OnFPSLimitDropdownChanged(int index);
    void OnMSAADropdownChanged(int index);
    // Empty on purpose of the flow: the talk mode is read from its dropdown in SavePreferences, so
    // a change needs no action of its own.
    void OnMicrophoneDropdownChanged(int) {}
    void NewLanguageSelectedSetup();
    void ShowTermsOfService();
    void ShowPrivacyPolicy();
    void ShowHelpFAQ();
    void VelloraIdDisconnect();
    void SavePreferences();

    // ---- option builders
    static void SetupMouseVerticalAxisDropdown(engine::ui::Dropdown* dropdown);
    static void SetupMouseHorizontalAxisDropdown(engine::ui::Dropdown* dropdown);
    static void SetupControllerVerticalAxisDropdown(engine::ui::Dropdown* dropdown);
    static void SetupControllerHorizontalAxisDropdown(engine::ui::Dropdown* dropdown);
    static void SetupWindowModeDropdown(engine::ui::Dropdown* dropdown);
    static void SetupResolutionDropdown(engine::ui::Dropdown* dropdown);
    static void SetupQualitySettingDropdown(engine::ui::Dropdown* dropdown);
    static void SetupVSyncDropdown(engine::ui::Dropdown* dropdown);
    static void SetupFPSLimitDropdown(engine::ui::Dropdown* dropdown);
    static void SetupMSAADropdown(engine::ui::Dropdown* dropdown);
    static void SetupMicrophoneDropdown(engine::ui::Dropdown* dropdown);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowTab(int index, bool selectFirst);
    void SubscribeHandlers(bool subscribe);
    void OpenLink(const std::string& url);
};

} // namespace Orvane::UI

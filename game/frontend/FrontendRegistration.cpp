#include "game/frontend/FrontendRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/frontend/AppearingLetters.h"
#include "game/frontend/AtomVariablePersistence.h"
#include "game/frontend/BackdropMotions.h"
#include "game/frontend/GraphicsQualityManager.h"
#include "game/frontend/JoinMissionPopup.h"
#include "game/frontend/LanguageDropdown.h"
#include "game/frontend/LoadingScreenSelectorController.h"
#include "game/frontend/MainMenuCloudsManager.h"
#include "game/frontend/MainMenuLaunchZoomController.h"
#include "game/frontend/MainMenuUiController.h"
#include "game/frontend/MicrophoneDropdownFiller.h"
#include "game/frontend/RectTransformPacmanWrap.h"
#include "game/frontend/SettingsUiController.h"
#include "game/frontend/SplashScreens.h"
#include "game/frontend/ViewSettingsTabController.h"
#include "game/frontend/BadgeCelebration.h"
#include "game/frontend/BouncingMarquee.h"
#include "game/frontend/ButtonLooks.h"
#include "game/frontend/Fades.h"
#include "game/frontend/InputPanels.h"
#include "game/frontend/InvertedMaskUI.h"
#include "game/frontend/OptionsUIController.h"
#include "game/frontend/RewardFlyTo.h"
#include "game/frontend/SettingsRowLooks.h"
#include "game/frontend/StarsVfxController.h"
#include "game/frontend/UIPlayerPrefToggle.h"
// Account badge, on-screen keyboard, small behaviours and labels, screen stack.
#include "game/frontend/ColorLooks.h"
#include "game/frontend/EventOnEnable.h"
#include "game/frontend/InfoLabels.h"
#include "game/frontend/OnScreenKeyboard.h"
#include "game/frontend/PlatformFloatingKeyboard.h"
#include "game/frontend/PlatformSwitches.h"
#include "game/frontend/UIScreen.h"
#include "game/frontend/VelloraIdBadgeUiController.h"
#include "game/frontend/VelloraIdFirstLaunchModalUiController.h"

#include <mutex>

namespace Orvane::Frontend {

void RegisterFrontendTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<SplashTessikController>();
        engine::RegisterComponent<SplashScreenUiController>();
        engine::RegisterComponent<AppearingLetters>();
        engine::RegisterComponent<LoadingScreenSelectorController>();
        engine::RegisterComponent<MainMenuLaunchZoomController>();
        engine::RegisterComponent<MainMenuUiController>();
        engine::RegisterComponent<PopupJoinMissionController>();
        engine::RegisterComponent<JoinPopupInputFieldController>();
        engine::RegisterAsset<KestrumGames::Graphics::GraphicsQualityConfig>("Orvane::Frontend::GraphicsQualityConfig");
        engine::RegisterComponent<KestrumGames::Graphics::GraphicsQualityManager>("Orvane::Frontend::GraphicsQualityManager");
        engine::RegisterComponent<ViewSettingsTabController>();
        engine::RegisterComponent<UI::SettingsUiController>("Orvane::Frontend::SettingsUiController");
        engine::RegisterComponent<AtomVariablePersistenceLoader>();
        engine::RegisterComponent<AtomDropdownController>();
        engine::RegisterComponent<AtomSliderController>();
        engine::RegisterComponent<VariableChangedActionController>();
        engine::RegisterAsset<LanguageConfigSo>();
        engine::RegisterComponent<LanguageDropdownComponent>();
        engine::RegisterComponent<MicrophoneDropdownFiller>();
        engine::RegisterComponent<RectTransformPacmanWrap>();
        engine::RegisterComponent<MainMenuCloudsManager>();
        engine::RegisterComponent<RawImageWrapScrollLooper>();
        engine::RegisterComponent<ScrollingRawImage>();
        engine::RegisterComponent<UIRotatingSpinner>();
        engine::RegisterComponent<ScalePulse>();
        // The flourishes: rewards flying to their counters, fades, button and row looks, and
        // the settings' smaller panels.
        engine::RegisterComponent<UIDoober::UIDooberController>();
        engine::RegisterComponent<UIDooberControllerGroup>();
        engine::RegisterComponent<UIDoober::UIDooberManager>();
        engine::RegisterComponent<UIDoober::UIDooberTarget>();
        engine::RegisterComponent<UIDoober::UIDooberTrigger>();
        engine::RegisterComponent<ImageFader>();
        engine::RegisterComponent<CanvasFader>();
        engine::RegisterComponent<FadeShadowOnActive>();
        engine::RegisterComponent<Utility::UIDistanceFader>();
        engine::RegisterComponent<HoverOverSelectable>();
        engine::RegisterComponent<ActionOnSelect>();
        engine::RegisterComponent<FramedButtonHighlightController>();
        engine::RegisterComponent<MenuButtonVisualsController>();
        engine::RegisterComponent<CreditsUiControllor>();
        engine::RegisterComponent<ViewSettingsDropdownOptionController>();
        engine::RegisterComponent<ViewSettingsSliderOptionController>();
        engine::RegisterComponent<ViewSettingsBindingOptionController>();
        engine::RegisterComponent<ViewSettingsLongResetController>();
        engine::RegisterComponent<ViewSettingsSimpleResetController>();
        engine::RegisterComponent<ViewSettingsSimpleTextButtonController>();
        engine::RegisterComponent<OptionsUIController>();
        engine::RegisterComponent<UIPlayerPrefToggle>();
        engine::RegisterComponent<GraphicsSettingsUI>();
        engine::RegisterComponent<InputDevicesUIController>();
        engine::RegisterComponent<InputDisabler>();
        engine::RegisterComponent<TalkOnScreenButton>();
        engine::RegisterComponent<StarsVfxController>();
        engine::RegisterComponent<UIBubblePerimeterBurst>();
        engine::RegisterComponent<UIMiniGlow>();
        engine::RegisterComponent<UIMiniShine>();
        engine::RegisterComponent<BadgeCelebrationController>();
        engine::RegisterComponent<BouncingMarquee>();
        engine::RegisterComponent<InvertedMaskUI>();
        // Account badge, on-screen keyboard, small behaviours and labels, screen stack.
        engine::RegisterComponent<UI::VelloraIdBadgeUiController>();
        engine::RegisterComponent<UI::VelloraIdFirstLaunchModalUiController>();
        engine::RegisterComponent<UI::VelloraIdQrModalUiController>();
        engine::RegisterComponent<::OnScreenKeyboard>();
        engine::RegisterComponent<::MyCustomKeyboard>();
        engine::RegisterComponent<Vellora::Platforms::PlatformFloatingKeyboard>();
        engine::RegisterComponent<Vellora::Common::OverlayKeyboardUiController>();
        engine::RegisterComponent<Vellora::UI::RunEventOnEnable>();
        engine::RegisterComponent<Vellora::UI::RunEventOnDisable>();
        engine::RegisterComponent<Vellora::UI::SelectObjectOnEnable>();
        engine::RegisterComponent<Vellora::UI::SelectObjectOnDisable>();
        engine::RegisterComponent<Vellora::Platforms::PlatformBasedEnabler>();
        engine::RegisterComponent<Vellora::UI::CanvasPlatformScaleCorrector>();
        engine::RegisterComponent<::ScreenSleepController>();
        engine::RegisterComponent<UI::BuildChangesetLabelSetter>();
        engine::RegisterComponent<Vellora::UI::BuildSpecialLabelSetter>();
        engine::RegisterComponent<Vellora::UpdateLabelWithString>();
        engine::RegisterComponent<Vellora::UpdateLabelWithStringDeviceId>();
        engine::RegisterComponent<Vellora::UpdateLabelWithStringQuibMode>();
        engine::RegisterComponent<Vellora::UpdateLabelWithStringVelloraId>();
        engine::RegisterComponent<UI::RainbowImageAnimator>();
        engine::RegisterAsset<::UIColorSO>();
        engine::RegisterComponent<::UIScreen>();
    });
}

} // namespace Orvane::Frontend

/*
 * Puts the front end's component and asset types into the engine's type registry, in one run
 * guarded by a once flag. Components and assets go through separate calls, and most types are
 * registered under the name the engine derives for them, while a few are given a name as a string.
 * The function holds no state beyond the flag, so it may be called from several places.
 */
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

#include <mutex>

namespace Orvane::Frontend {

void RegisterFrontendTypes() {
    // The flag is static so that it outlives the call. Callers on other threads wait until the
    // first run has finished, so on return the list is complete for them too. If the lambda
    // throws, the flag stays unset and the next call tries again.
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
        // This class lives in KestrumGames::Graphics but is registered under an Orvane::Frontend
        // name. The string does not follow a rename of the class, so the two have to be kept in
        // step by hand.
        engine::RegisterAsset<KestrumGames::Graphics::GraphicsQualityConfig>("Orvane::Frontend::GraphicsQualityConfig");
        engine::RegisterComponent<KestrumGames::Graphics::GraphicsQualityManager>("Orvane::Frontend::GraphicsQualityManager");
        engine::RegisterComponent<ViewSettingsTabController>();
        engine::RegisterComponent<UI::SettingsUiController>("Orvane::Frontend::SettingsUiController");
        engine::RegisterComponent<AtomVariablePersistenceLoader>();
        engine::RegisterComponent<AtomDropdownController>();
        engine::RegisterComponent<AtomSliderController>();
        engine::RegisterComponent<VariableChangedActionController>();
        // An asset like GraphicsQualityConfig, so it takes RegisterAsset rather than
        // RegisterComponent.
        engine::RegisterAsset<LanguageConfigSo>();
        engine::RegisterComponent<LanguageDropdownComponent>();
        engine::RegisterComponent<MicrophoneDropdownFiller>();
        engine::RegisterComponent<RectTransformPacmanWrap>();
        engine::RegisterComponent<MainMenuCloudsManager>();
        engine::RegisterComponent<RawImageWrapScrollLooper>();
        engine::RegisterComponent<ScrollingRawImage>();
        engine::RegisterComponent<UIRotatingSpinner>();
        engine::RegisterComponent<ScalePulse>();
    });
}

} // namespace Orvane::Frontend

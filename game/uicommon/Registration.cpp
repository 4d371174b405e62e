/*
 * Registers the UI components and assets with the engine, together with two start-up hooks, in one
 * function whose work is done a single time. Types declared in KestrumGames::UI::Common are
 * registered without a name argument, while those reached through the enclosing Orvane::UICommon
 * namespace pass a KestrumGames::UI::Common name as a string. Nothing here finds types by itself,
 * so a new type needs its own line inside the guarded lambda.
 */
#include "game/uicommon/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "framework/ui/UICommon.h"
#include "game/uicommon/AnimatedButtonController.h"
#include "game/uicommon/AnimatedCycleButtonController.h"
#include "game/uicommon/AnimatedDropdownController.h"
#include "game/uicommon/AnimatedSelectableController.h"
#include "game/uicommon/AnimatedSliderController.h"
#include "game/uicommon/ReselectScrollViewOnSwitchToGamepad.h"
#include "game/uicommon/ScrollRectStickScroller.h"
#include "game/uicommon/UIPopupController.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/UIPopupSurveyController.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewHeaderUIController.h"
#include "game/uicommon/ViewScopedInputActionListener.h"
#include "game/uicommon/ViewUIAssetReferenceInitializer.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/uicommon/ViewUIScrim.h"

#include <mutex>

namespace Orvane::UICommon {

// Calls after the first completed one do nothing, and a concurrent caller waits until the running
// registration ends. If a registration throws, call_once leaves the flag unset and the next call
// runs the whole list from the start.
void RegisterViewsTypes() {
    // Static, so that every call tests the same flag; an ordinary local would let each call
    // register everything again.
    static std::once_flag once;
    std::call_once(once, [] {
        KestrumGames::UI::Common::RegisterUICommonTypes();
        engine::RegisterComponent<KestrumGames::UI::Common::AnimatedSelectableController>();
        engine::RegisterComponent<KestrumGames::UI::Common::AnimatedButtonController>();
        engine::RegisterComponent<KestrumGames::UI::Common::AnimatedCycleButtonController>();
        engine::RegisterComponent<KestrumGames::UI::Common::AnimatedDropdownController>();
        engine::RegisterComponent<KestrumGames::UI::Common::AnimatedSliderController>();
        // Only the function's address is handed over here; the reset itself belongs to the
        // start-up stage before a scene loads.
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &KestrumGames::UI::Common::AnimatedButtonController::ResetCooldown);
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad,
                                    &KestrumGames::UI::Common::AnimatedCycleButtonController::ResetCooldown);
        engine::RegisterComponent<KestrumGames::UI::Common::ViewUIController>();
        // The string is separate from the C++ name: UIPopupController, for one, is declared in
        // Orvane::UICommon but registered under KestrumGames::UI::Common. Moving or renaming a
        // class therefore leaves its registered name as it was.
        engine::RegisterComponent<ViewUIScrim>("KestrumGames::UI::Common::ViewUIScrim");
        engine::RegisterComponent<ViewHeaderUIController>("KestrumGames::UI::Common::ViewHeaderUIController");
        engine::RegisterComponent<ViewGroupUIController>("KestrumGames::UI::Common::ViewGroupUIController");
        engine::RegisterComponent<ViewGroupManager>("KestrumGames::UI::Common::ViewGroupManager");
        engine::RegisterComponent<ViewUIAssetReferenceInitializer>("KestrumGames::UI::Common::ViewUIAssetReferenceInitializer");
        engine::RegisterComponent<ViewScopedInputActionListener>("KestrumGames::UI::Common::ViewScopedInputActionListener");
        engine::RegisterAsset<ViewUIReferenceAsset>("KestrumGames::UI::Common::ViewUIReferenceAsset");
        engine::RegisterAsset<ViewGroupUIReferenceAsset>("KestrumGames::UI::Common::ViewGroupUIReferenceAsset");
        engine::RegisterComponent<UIPopupController>("KestrumGames::UI::Common::UIPopupController");
        engine::RegisterComponent<UIPopupSurveyController>("KestrumGames::UI::Common::UIPopupSurveyController");
        engine::RegisterComponent<KestrumGames::UI::Common::UIPopupManager>();
        engine::RegisterComponent<ScrollRectStickScroller>("KestrumGames::UI::Common::ScrollRectStickScroller");
        engine::RegisterComponent<ReselectScrollViewOnSwitchToGamepad>("KestrumGames::UI::Common::ReselectScrollViewOnSwitchToGamepad");
    });
}

} // namespace Orvane::UICommon

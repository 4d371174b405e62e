/*
 * Makes the UI component and asset types known to the engine and installs the cooldown resets that
 * run before a scene loads. Everything happens in one guarded block, so repeated calls do no
 * further work. The shared UI types are registered first, then the animated widgets with their
 * hooks, then views, popups and scroll helpers. A new type of this kind needs its own line in the
 * block.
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

namespace KestrumGames::UI::Common {

void RegisterViewsTypes() {
    // The flag is static, so it is shared by all callers. With call_once, callers on other threads
    // wait until the running registration has finished; if it throws, the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // Belongs inside the guarded block so that one call to this function covers the shared UI
        // types too.
        RegisterUICommonTypes();
        engine::RegisterComponent<AnimatedSelectableController>();
        engine::RegisterComponent<AnimatedButtonController>();
        engine::RegisterComponent<AnimatedCycleButtonController>();
        engine::RegisterComponent<AnimatedDropdownController>();
        engine::RegisterComponent<AnimatedSliderController>();
        // Only the two button types with a ResetCooldown function get a hook; each runs at the
        // BeforeSceneLoad stage, not during registration.
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &AnimatedButtonController::ResetCooldown);
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad,
                                    &AnimatedCycleButtonController::ResetCooldown);
        engine::RegisterComponent<ViewUIController>();
        engine::RegisterComponent<ViewUIScrim>();
        engine::RegisterComponent<ViewHeaderUIController>();
        engine::RegisterComponent<ViewGroupUIController>();
        engine::RegisterComponent<ViewGroupManager>();
        engine::RegisterComponent<ViewUIAssetReferenceInitializer>();
        engine::RegisterComponent<ViewScopedInputActionListener>();
        // The two reference types are assets, not components, so they go through RegisterAsset.
        engine::RegisterAsset<ViewUIReferenceAsset>();
        engine::RegisterAsset<ViewGroupUIReferenceAsset>();
        engine::RegisterComponent<UIPopupController>();
        engine::RegisterComponent<UIPopupSurveyController>();
        engine::RegisterComponent<UIPopupManager>();
        engine::RegisterComponent<ScrollRectStickScroller>();
        engine::RegisterComponent<ReselectScrollViewOnSwitchToGamepad>();
    });
}

} // namespace KestrumGames::UI::Common

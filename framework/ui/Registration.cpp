/*
 * Registers this module's assets and components with the engine's type registry, after the tween
 * types. The list is kept by hand, so a type is registered here only through its own line.
 */
#include "engine/assets/TypeRegistry.h"
#include "framework/tweens/TweenManager.h"
#include "framework/ui/ColorUtilities.h"
#include "framework/ui/CurrentTimeUIController.h"
#include "framework/ui/DropdownScrollHelpers.h"
#include "framework/ui/FlipBookAnimationController.h"
#include "framework/ui/OneAxisLayoutGroups.h"
#include "framework/ui/SceneObjectEnablers.h"
#include "framework/ui/ScrollToKeepSelectedVisible.h"
#include "framework/ui/UICommon.h"

#include <mutex>

namespace KestrumGames::UI::Common {

void RegisterUICommonTypes() {
    static std::once_flag once;
    // Makes repeated calls harmless, also from several threads: one caller runs the list while the
    // others wait until it is complete. If the list throws, the flag stays unset and the next call
    // runs it again from the top, including entries that had already succeeded.
    std::call_once(once, [] {
        Tweens::RegisterTweensTypes();
        engine::RegisterAsset<UIAnimationAsset>();
        engine::RegisterAsset<UIAnimationSequenceAsset>();
        engine::RegisterComponent<UIAnimationPlayer>();
        engine::RegisterComponent<UIHueShifter>();
        engine::RegisterComponent<HorizontalOnlyLayoutGroup>();
        engine::RegisterComponent<VerticalOnlyLayoutGroup>();
        engine::RegisterComponent<ScrollToKeepSelectedVisible>();
        engine::RegisterComponent<LinkSceneObjectState>();
        engine::RegisterComponent<PlatformBasedEnabler>();
        engine::RegisterAsset<UIColorSO>();
        engine::RegisterComponent<ImageUtility>();
        engine::RegisterComponent<TextLabelUtility>();
        engine::RegisterComponent<CurrentTimeUIController>();
        engine::RegisterComponent<FlipBookAnimationController>();
        engine::RegisterComponent<DropdownItemAutoScroller>();
        engine::RegisterComponent<DropdownScrollbarDeselectionHandler>();
    });
}

} // namespace KestrumGames::UI::Common

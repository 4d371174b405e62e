#include "engine/assets/TypeRegistry.h"
#include "framework/tweens/TweenManager.h"
#include "framework/ui/UICommon.h"

#include <mutex>

namespace KestrumGames::UI::Common {

void RegisterUICommonTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Tweens::RegisterTweensTypes();
        engine::RegisterAsset<UIAnimationAsset>();
        engine::RegisterAsset<UIAnimationSequenceAsset>();
        engine::RegisterComponent<UIAnimationPlayer>();
        engine::RegisterComponent<UIHueShifter>();
    });
}

} // namespace KestrumGames::UI::Common

#include "game/uicommon/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "framework/ui/UICommon.h"
#include "game/uicommon/AnimatedSelectableController.h"
#include "game/uicommon/UIColorSO.h"

#include <mutex>

namespace KestrumGames::UI::Common {

void RegisterViewsTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterUICommonTypes();
        engine::RegisterComponent<AnimatedSelectableController>();
        engine::RegisterAsset<UIColorSO>();
    });
}

} // namespace KestrumGames::UI::Common

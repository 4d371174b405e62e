/*
 * Registers four safe-area component types with the engine; the `once` flag makes repeated or
 * concurrent calls register them a single time.
 */
#include "engine/assets/TypeRegistry.h"
#include "framework/safearea/SafeAreaComponents.h"

#include <mutex>

namespace KestrumGames::UI::Common {

void RegisterSafeAreaTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<SafeAreaHorizontalGroup>();
        engine::RegisterComponent<SafeAreaMarginRectSetter>();
        engine::RegisterComponent<SafeAreaRectSetter>();
        engine::RegisterComponent<SafeAreaRelativeSizeSetter>();
    });
}

} // namespace KestrumGames::UI::Common

/*
 * Registers the term-list asset and the dash component with the engine, at most once per process
 * however often it is called.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "framework/textfilter/DashFormatter.h"
#include "framework/textfilter/ProfanityFilterSO.h"

#include <mutex>

namespace KestrumGames::UI::Common {

void RegisterTextFilterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterAsset<ProfanityFilterSO>();
        engine::RegisterComponent<DashFormatter>();
    });
}

} // namespace KestrumGames::UI::Common

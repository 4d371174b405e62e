/*
 * Registers the library's asset and component types with the engine; call_once keeps repeated or
 * concurrent calls from registering them again.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "framework/textfilter/DashFormatter.h"
#include "framework/textfilter/ProfanityFilterSO.h"

#include <mutex>

namespace KestrumGames::TextFilter {

void RegisterTextFilterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The registered name says UI::Common although the class lives in TextFilter.
        engine::RegisterAsset<ProfanityFilterSO>("KestrumGames::UI::Common::ProfanityFilterSO");
        engine::RegisterComponent<UI::Common::DashFormatter>();
    });
}

} // namespace KestrumGames::TextFilter

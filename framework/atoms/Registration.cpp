/*
 * Makes the concrete variable assets and their display components known to the engine's type
 * registry, so content can refer to them.
 */
#include "engine/assets/TypeRegistry.h"
#include "framework/atoms/Atoms.h"

#include <mutex>

namespace KestrumGames::Atoms {

void RegisterAtomsTypes() {
    static std::once_flag once;
    // Repeated or concurrent calls run the list once; if a registration throws, the flag stays
    // unset and the next call starts again from the top.
    std::call_once(once, [] {
        engine::RegisterAsset<BoolAtomVariable>();
        engine::RegisterAsset<IntAtomVariable>();
        engine::RegisterAsset<FloatAtomVariable>();
        engine::RegisterAsset<StringAtomVariable>();
        engine::RegisterComponent<VariableBoolEnablerController>();
        engine::RegisterComponent<VariableIntEnablerController>();
        engine::RegisterComponent<VariableFloatEnablerController>();
        engine::RegisterComponent<VariableTextController>();
    });
}

} // namespace KestrumGames::Atoms

/*
 * Hooks the utility classes into the engine in one pass: the two start-up hooks first, then the
 * component types and one asset type. The hooks are handed over as function addresses, so neither
 * runs here; the engine calls each at the stage it is registered for. A new component or asset
 * type of this module belongs in the same block, under the same once-guard.
 */
#include "game/utilities/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/DevelopmentComponents.h"
#include "game/utilities/EventManager.h"
#include "game/utilities/LazySingletonInstantiate.h"
#include "game/utilities/MemoryManager.h"
#include "game/utilities/RecorderDetector.h"
#include "game/utilities/SceneComponents.h"
#include "game/utilities/Static.h"
#include "game/utilities/SteamStubs.h"
#include "game/utilities/StringListSO.h"

#include <mutex>

namespace Orvane::Utilities {

void RegisterUtilities() {
    // The flag is shared by all callers: a second thread arriving during the first call waits
    // until registration has finished. If the block throws, the flag stays unset and the next call
    // runs the whole block again from the hooks.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterStartupHook(engine::StartupStage::SubsystemRegistration, &Utils::LazySingletonInstantiate::Init);
        engine::RegisterStartupHook(engine::StartupStage::AfterSceneLoad, &Static::StartThis);

        engine::RegisterComponent<::AuthorityHandler>();
        engine::RegisterComponent<Utils::LazySingletonInstantiate>();
        engine::RegisterComponent<Utils::EditorOnlyObject>();
        // The quoted name is passed by hand and does not follow the C++ type, so renaming or
        // moving the class leaves the registered name as it is.
        engine::RegisterComponent<EventManager>("KestrumGames::Common::Utility::EventManager");
        engine::RegisterComponent<SteamManager>("SteamManager");
        engine::RegisterComponent<SteamAuth>("SteamAuth");
        engine::RegisterComponent<SteamDebugScript>("SteamDebugScript");
        engine::RegisterComponent<MemoryManager>("MemoryManager");
        engine::RegisterComponent<DevelopmentBuildOnlyComponent>("DevelopmentBuildOnlyComponent");
        engine::RegisterComponent<DebugRunModeUIDropdownController>("DebugRunModeUIDropdownController");
        engine::RegisterComponent<DebugUIOnScreenLogs>("DebugUIOnScreenLogs");
        engine::RegisterComponent<RecorderDetector>("RecorderDetector");
        engine::RegisterComponent<Static>();
        engine::RegisterComponent<FollowTarget>("FollowTarget");
        engine::RegisterComponent<Utility::IgnoreCollider>();
        engine::RegisterComponent<Utility::MeshMaterialSetter>();
        engine::RegisterAsset<StringListSO>("StringListSO");
    });
}

} // namespace Orvane::Utilities

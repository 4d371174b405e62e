/*
 * Makes the game's input processors and component types known to the engine, behind one
 * process-wide guard.
 */
#include "game/input/InputRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "game/input/KstOnScreenButton.h"
#include "game/input/KstOnScreenDragField.h"
#include "game/input/KstOnScreenStick.h"
#include "game/input/LocalizedInputIconsTextPrompt.h"
#include "game/input/NetworkInputUpdater.h"

#include <mutex>

namespace Orvane::Input {

void RegisterGameInputTypes() {
    static std::once_flag once;
    // Concurrent first callers wait here until the one running the block is done, so a normal
    // return means the types below are registered.
    std::call_once(once, [] {
        RegisterInputProcessors();
        // The direct call above makes the names usable at once; the hook registers them again at
        // the BeforeSceneLoad stage.
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &RegisterInputProcessors);
        engine::RegisterComponent<InputManager>();
        engine::RegisterComponent<CursorManager>();
        engine::RegisterComponent<NetworkInputUpdater>();
        engine::RegisterComponent<LocalizedInputIconsTextPrompt>();
        engine::RegisterComponent<KstOnScreenButton>();
        engine::RegisterComponent<KstOnScreenDragField>();
        engine::RegisterComponent<KstOnScreenStick>();
    });
}

} // namespace Orvane::Input

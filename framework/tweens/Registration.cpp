#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "framework/tweens/AnimatedHorizontalTicker.h"
#include "framework/tweens/TweenManager.h"

#include <mutex>

namespace KestrumGames::Tweens {

void RegisterTweensTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &TweenManager::RunOnStart);
        engine::RegisterComponent<TweenManager>();
        engine::RegisterComponent<AnimatedHorizontalTicker>();
    });
}

} // namespace KestrumGames::Tweens

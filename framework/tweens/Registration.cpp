/*
 * Registers the tween components and two startup hooks, one before and one after the scene load,
 * the later one making sure that a TweenManager exists.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/tweens/AnimatedHorizontalTicker.h"
#include "framework/tweens/TweenManager.h"

#include <mutex>

namespace KestrumGames::Tweens {
namespace {

// The game's scenes bring no manager of their own: one persistent manager per world.
void CreateManagerAfterFirstScene() {
    // A manager that is already there is kept, so this adds none beside it.
    if (TweenManager::Inst()) return;
    auto* go = engine::GameObject::Create("TweenManager");
    go->AddComponent<TweenManager>();
    engine::Object::DontDestroyOnLoad(go);
}

} // namespace

void RegisterTweensTypes() {
    // Guards the hooks as well as the types, so a repeated call does not add a hook twice.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterStartupHook(engine::StartupStage::BeforeSceneLoad, &TweenManager::RunOnStart);
        engine::RegisterStartupHook(engine::StartupStage::AfterSceneLoad, &CreateManagerAfterFirstScene);
        engine::RegisterComponent<TweenManager>();
        engine::RegisterComponent<AnimatedHorizontalTicker>();
    });
}

} // namespace KestrumGames::Tweens

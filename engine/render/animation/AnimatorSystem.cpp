/*
 * Steps each registered Animator or Animation once per PostUpdate, in the order they were added.
 * The list belongs to the current world's system, which Get creates when it is missing, and it
 * holds Refs, so a player that is gone reads as null and is skipped, then dropped.
 */
#include "engine/render/animation/AnimatorSystem.h"

#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/animation/Animation.h"
#include "engine/render/animation/Animator.h"

#include <algorithm>
#include <exception>

namespace engine::render {

AnimatorSystem& AnimatorSystem::Get() {
    World* world = World::Current();
    if (auto* system = world->GetSystem<AnimatorSystem>()) return *system;
    return world->AddSystem<AnimatorSystem>();
}

void AnimatorSystem::Add(Behaviour* player) {
    // A player already listed keeps its place, so adding it twice does not step it twice.
    for (auto& p : players_)
        if (p.Get() == player) return;
    players_.emplace_back(player);
}

void AnimatorSystem::Remove(Behaviour* player) {
    std::erase_if(players_, [player](const Ref<Behaviour>& p) { return !p || p.Get() == player; });
}

void AnimatorSystem::PostUpdate() {
    // Copied: an animation event may enable or disable players.
    auto players = players_;
    // A player added during the loop waits for the next frame; one disabled during it is skipped
    // below.
    for (auto& ref : players) {
        Behaviour* p = ref.Get();
        if (!p || !p->isActiveAndEnabled()) continue;
        // Caught per player, so one that throws does not stop those after it.
        try {
            if (auto* animator = dynamic_cast<Animator*>(p))
                animator->Update(animator->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                                          : Time::deltaTime());
            else if (auto* animation = dynamic_cast<Animation*>(p))
                animation->Step(Time::deltaTime());
        } catch (const std::exception& e) {
            Debug::LogException(e, p);
        }
    }
    std::erase_if(players_, [](const Ref<Behaviour>& p) { return !p; });
}

} // namespace engine::render

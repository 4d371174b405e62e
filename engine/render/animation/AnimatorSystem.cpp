#include "engine/render/animation/AnimatorSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/animation/Animator.h"

#include <algorithm>
#include <exception>

namespace engine::render {

AnimatorSystem& AnimatorSystem::Get() {
    World* world = World::Current();
    if (auto* system = world->GetSystem<AnimatorSystem>()) return *system;
    return world->AddSystem<AnimatorSystem>();
}

void AnimatorSystem::Add(Animator* animator) {
    for (auto& a : animators_)
        if (a.Get() == animator) return;
    animators_.emplace_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
    std::erase_if(animators_, [animator](const Ref<Animator>& a) { return !a || a.Get() == animator; });
}

void AnimatorSystem::PostUpdate() {
    // Copied: an animation event may enable or disable animators.
    auto animators = animators_;
    for (auto& ref : animators) {
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        try {
            a->Update(dt);
        } catch (const std::exception& e) {
            Debug::LogException(e, a);
        }
    }
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

} // namespace engine::render

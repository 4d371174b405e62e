#pragma once
// Updates a world's enabled animators once a frame, after the behaviours' Update and
// before LateUpdate, in the order they were enabled.
#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"

#include <vector>

namespace engine::render {

class Animator;

class AnimatorSystem : public WorldSystem {
public:
    // The current world's system, added on first use.
    static AnimatorSystem& Get();

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void PostUpdate() override;

private:
    std::vector<Ref<Animator>> animators_;
};

} // namespace engine::render

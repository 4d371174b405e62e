#pragma once
// Updates a world's enabled animators and legacy animations once a frame, after the
// behaviours' Update and before LateUpdate, in the order they were enabled.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldSystem.h"

#include <vector>

namespace engine::render {


class AnimatorSystem : public WorldSystem {
public:
    // The current world's system, added on first use.
    static AnimatorSystem& Get();

    // An Animator or an Animation.
    void Add(Behaviour* player);
    void Remove(Behaviour* player);
    void PostUpdate() override;

private:
    std::vector<Ref<Behaviour>> players_;
};

} // namespace engine::render

#include "engine/render/animation/AnimationTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/AnimationClip.h"

namespace engine::render {

void RegisterAnimationTypes() {
    RegisterAsset<AnimationClip>();
}

} // namespace engine::render

/*
 * Registers the clip and controller assets and the four animation components through one call, so
 * that start-up code needs no knowledge of the single types.
 */
#include "engine/render/animation/AnimationTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/Animation.h"
#include "engine/render/animation/AnimationClip.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/animation/AnimatorController.h"
#include "engine/render/animation/NetworkAnimator.h"
#include "engine/render/animation/SoftBone.h"

namespace engine::render {

void RegisterAnimationTypes() {
    RegisterAsset<AnimationClip>();
    RegisterAsset<AnimatorController>();
    RegisterComponent<Animator>();
    RegisterComponent<Animation>();
    RegisterComponent<NetworkAnimator>();
    RegisterComponent<SoftBone>();
}

} // namespace engine::render

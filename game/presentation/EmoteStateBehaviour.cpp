/*
 * Sets the animator's "EmoteType" integer back to 0 when the state is left, using a parameter hash
 * computed once during static initialisation.
 */
#include "game/presentation/EmoteStateBehaviour.h"

#include "engine/render/animation/Animator.h"

namespace Orvane::Presentation {

const int EmoteStateBehaviour::EMOTE_TYPE_PARAM_HASH = engine::render::Animator::StringToHash("EmoteType");

void EmoteStateBehaviour::OnStateExit(engine::render::Animator& animator, const engine::render::AnimatorStateInfo&,
                                      int) {
    animator.SetInteger(EMOTE_TYPE_PARAM_HASH, 0);
}

} // namespace Orvane::Presentation

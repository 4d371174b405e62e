#pragma once
// On an emote's animator state: leaving the state ends the emote, so the next pass through
// the state machine does not play it again.
#include "engine/render/animation/StateMachineBehaviour.h"

namespace Orvane::Presentation {

class EmoteStateBehaviour : public engine::render::StateMachineBehaviour {
public:
    static const int EMOTE_TYPE_PARAM_HASH;

    void OnStateExit(engine::render::Animator& animator, const engine::render::AnimatorStateInfo& state,
                     int layerIndex) override;
};

} // namespace Orvane::Presentation

/*
 * The mixer looks at the weights of all clips on its track each processed frame and switches the
 * Player action map only when the answer differs from what it last achieved. The clips carry no
 * logic of their own; only their weights count. hasDisabledControls links the steps: it records a
 * successful switch, so ProcessFrame knows when to act and OnPlayableDestroy knows whether there
 * is anything to give back.
 */
#include "game/audio/PlayerDisableControlTrack.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "game/input/InputManager.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace Orvane::Audio {

void PlayerDisableControlBehaviour::Reflect(engine::FieldVisitor& v) { v("description", description); }

void PlayerDisableControlClip::Reflect(engine::FieldVisitor& v) { v("template", template_); }

std::unique_ptr<engine::render::PlayableBehaviour> PlayerDisableControlClip::CreatePlayable(engine::render::PlayableGraph&,
                                                                                            engine::GameObject*) {
    // Each playable gets its own copy of the template, so the clip asset is not shared with
    // running instances.
    return std::make_unique<PlayerDisableControlBehaviour>(template_);
}

void PlayerDisableControlMixerBehaviour::ProcessFrame(engine::render::Playable& playable,
                                                      const engine::render::FrameData&, engine::Object*) {
    bool anyActive = false;
    // Two clips crossfading at 0.3 and 0.7 count as one active state; controls return on the first
    // frame in which every weight is 0.
    for (int i = 0; i < playable.GetInputCount(); ++i)
        if (playable.GetInputWeight(i) > 0.0f) anyActive = true;
    if (anyActive && !hasDisabledControls)
        SetControlsEnabled(false);
    else if (!anyActive && hasDisabledControls)
        SetControlsEnabled(true);
}

void PlayerDisableControlMixerBehaviour::OnPlayableDestroy(engine::render::Playable&) {
    if (hasDisabledControls) SetControlsEnabled(true);
}

void PlayerDisableControlMixerBehaviour::SetControlsEnabled(bool enabled) {
    try {
        auto* maps = Input::InputManager::Maps();
        // Thrown to reach the handler below, so missing input actions are reported the same way as
        // a failing switch.
        if (!maps || !maps->Player.map) throw std::runtime_error("the game's input actions are not loaded");
        if (enabled)
            maps->Player.Enable();
        else
            maps->Player.Disable();
        // Set only after the switch went through. If it throws, the flag keeps its old value and
        // ProcessFrame tries again on the next frame.
        hasDisabledControls = !enabled;
        failureLogged = false;
        engine::Debug::Log(enabled ? "Player controls enabled by the sequence" : "Player controls disabled by the sequence");
    } catch (const std::exception& e) {
        // exchange returns the previous value while setting the flag, so the first failure is
        // logged and the repeats from later frames are not.
        if (std::exchange(failureLogged, true)) return;
        engine::Debug::LogError(std::string(enabled ? "Failed to enable player controls: " : "Failed to disable player controls: ") +
                                e.what());
    }
}

} // namespace Orvane::Audio

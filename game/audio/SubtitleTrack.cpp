/*
 * Turns the clips of a timeline track into calls on the bound SubtitleDisplay. Each clip makes a
 * SubtitleBehaviour, and the mixer picks one of them by weight every frame. It remembers the
 * active line between frames and calls the display to show or hide only when that changes, leaving
 * the reveal and the fade to the display's own coroutines.
 */
#include "game/audio/SubtitleTrack.h"

#include "engine/core/FieldCodecs.h"
#include "framework/localization/LocalizationUtilities.h"

namespace Orvane::Audio {

using KestrumGames::Localization::LocalizationUtilities;

void SubtitleBehaviour::Reflect(engine::FieldVisitor& v) {
    v("localizedString", localizedString);
    v("revealSpeed", revealSpeed);
    v("revealDelay", revealDelay);
    v("backgroundFadeInSpeed", backgroundFadeInSpeed);
    v("fadeOutSpeed", fadeOutSpeed);
}

void SubtitleClip::Reflect(engine::FieldVisitor& v) { v("template", template_); }

std::unique_ptr<engine::render::PlayableBehaviour> SubtitleClip::CreatePlayable(engine::render::PlayableGraph&,
                                                                                engine::GameObject*) {
    // Each playable gets its own copy of the template, so the mixer can tell two clips apart by
    // address even when their text is the same.
    return std::make_unique<SubtitleBehaviour>(template_);
}

std::string SubtitleClip::GetDisplayName() const {
    if (template_.localizedString.Key.empty()) return "Subtitle Clip";
    std::string line = LocalizationUtilities::Translate(template_.localizedString);
    return line.empty() ? template_.localizedString.Key : line;
}

void SubtitleMixerBehaviour::ProcessFrame(engine::render::Playable& playable, const engine::render::FrameData&,
                                          engine::Object* playerData) {
    auto* display = dynamic_cast<SubtitleDisplay*>(playerData);
    if (!display) return;
    // Kept for OnPlayableDestroy, which is not handed the display.
    boundDisplay = engine::Ref<SubtitleDisplay>(display);
    float total = 0.0f;
    SubtitleBehaviour* candidate = nullptr;
    for (int i = 0; i < playable.GetInputCount(); ++i) {
        float weight = playable.GetInputWeight(i);
        // Every positive weight counts toward the total, but only one above 0.5 can supply the
        // line: 0.7 and 0.4 pick the first and add up to 1.1, which marks a transition.
        if (weight > 0.0f) total += weight;
        if (weight > 0.5f) {
            auto* input = playable.GetInput(i);
            if (auto* line = input ? input->GetBehaviour<SubtitleBehaviour>() : nullptr) candidate = line;
        }
    }
    if (total > 0.0f && candidate) {
        // Limits translation and SetSubtitle to the frame in which the line changes; later frames
        // only refresh the transition flag.
        if (candidate != currentActiveSubtitle) {
            currentActiveSubtitle = candidate;
            display->SetSubtitle(LocalizationUtilities::Translate(candidate->localizedString), candidate->revealSpeed,
                                 candidate->revealDelay, candidate->backgroundFadeInSpeed, candidate->fadeOutSpeed);
        }
        isTransitioning = total > 1.0f;
        display->SetTransitioning(isTransitioning);
        return;
    }
    // Cleared before hiding: a hide while transitioning is held back and would leave the
    // last line on screen.
    isTransitioning = false;
    display->SetTransitioning(false);
    if (currentActiveSubtitle) {
        currentActiveSubtitle = nullptr;
        display->HideSubtitle();
    }
}

void SubtitleMixerBehaviour::OnPlayableDestroy(engine::render::Playable&) {
    currentActiveSubtitle = nullptr;
    isTransitioning = false;
    // Empty if no frame ever reached a display, in which case there is nothing to hide.
    if (auto* display = boundDisplay.Get()) {
        display->SetTransitioning(false);
        display->HideSubtitle();
    }
}

} // namespace Orvane::Audio

#pragma once
// What the slider matching consoles (align the image, tune the signal) share: their sliders
// report to the console while it lives, a stage's goal is drawn from the stage's ranges, and a
// reset puts every slider back.
#include "engine/core/Ref.h"
#include "engine/net/NetworkRNG.h"
#include "game/interactable/InteractableControls.h"

#include <algorithm>
#include <vector>

namespace Orvane::Stations::SliderMatch {

using Sliders = std::vector<engine::Ref<Orvane::Interactable::InteractableSliderComponent>>;

// `moved(slider, delta)` runs on `console` each time one of the sliders moves, until the console goes.
template <class Console>
void ListenToSliders(Console& console, const Sliders& sliders, void (Console::*moved)(Orvane::Interactable::InteractableSliderComponent*, float)) {
    for (const auto& s : sliders)
        if (auto* slider = s.Get()) slider->AddChangedPositionDeltaCallback({&console, moved});
}

// A value between a stage's `low` and `high` (one draw), held within the console's [min, max].
inline float DrawBetween(engine::net::NetworkRNG& rng, float low, float high, float min, float max) {
    return std::clamp(low + (high - low) * rng.NextSingle(), min, max);
}

inline void ResetSliders(const Sliders& sliders) {
    for (const auto& s : sliders)
        if (auto* slider = s.Get()) slider->ResetPosition();
}

} // namespace Orvane::Stations::SliderMatch

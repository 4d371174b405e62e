#pragma once
// How a player works the console and hazard stations: presses, holds and drags on the
// controls in a station's own view, and the tools fetched for hazards. Each play reads only
// what a player sees (the station's lights, meters and pictures) to decide the next move.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/interactable/InteractableControls.h"
#include "tests/game/window/PlayTest.h"

#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace window_test {

// Where a control is pressed: the middle of the collider its press is cast against (a
// control's object is often the station's root, far from its face).
inline engine::Vector3 FaceOf(engine::Collider* collider, engine::GameObject* fallback) {
    return collider ? collider->bounds().center : fallback->transform()->position();
}

// The pointer onto a world point as the current camera draws it.
inline void PointAtPoint(PlayTest& t, engine::Vector3 world) {
    const auto at = t.Here([&] {
        auto* camera = engine::render::Camera::main();
        return camera ? camera->WorldToScreenPoint(world) : engine::Vector3{};
    });
    t.in.MouseTo(int(std::lround(at.x)), t.height() - int(std::lround(at.y)));
    t.Frames(2);
}

inline void PointAtButton(PlayTest& t, Orvane::Interactable::InteractableButtonComponent* button) {
    PointAtPoint(t, t.Here([&] { return FaceOf(button->collider.Get(), button->gameObject()); }));
}

// Presses a console's button with the mouse and holds it for `frames` or until the task is done.
inline void PressButton(PlayTest& t, Orvane::Interactable::InteractableButtonComponent* button, int frames) {
    PointAtButton(t, button);
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    for (int i = 0; i < frames && !t.watch.complete; ++i) t.Frames(1);
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
}

// Grabs a slider's handle with the mouse and drags it until it sits within `tolerance` of
// `target` (read each frame, as a player watches the screen), then lets go. The hand learns
// how far the handle goes for its motion, so any slider scale converges.
inline bool DragSlider(PlayTest& t, Orvane::Interactable::InteractableSliderComponent* slider,
                       const std::function<float()>& target, float tolerance, int limit = 600) {
    PointAtPoint(t, t.Here([&] { return FaceOf(slider->collider.Get(), slider->gameObject()); }));
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    t.Frames(2);
    const bool vertical = t.Here([&] { return slider->IsVertical; });
    float perPixel = t.Here([&] { return slider->MouseScaler / float(vertical ? t.height() : t.width()); });
    float last = t.Here([&] { return slider->CurrentPosition.Get(); });
    int sent = 0;
    bool there = false;
    for (int frame = 0; frame < limit && !there; ++frame) {
        const float now = t.Here([&] { return slider->CurrentPosition.Get(); });
        if (sent && std::abs(now - last) > 0.2f * perPixel * float(std::abs(sent)))
            perPixel = std::clamp(0.5f * perPixel + 0.5f * (now - last) / float(sent), 1e-5f, 1.0f);
        last = now;
        const float off = t.Here(target) - now;
        there = std::abs(off) <= tolerance;
        sent = there ? 0 : std::clamp(int(std::lround(0.7f * off / perPixel)), -40, 40);
        if (!sent && !there) sent = off > 0 ? 1 : -1;
        // The pointer's y grows downwards; a vertical slider's upwards.
        if (sent) vertical ? t.in.MouseMove(0, -sent) : t.in.MouseMove(sent, 0);
        t.Frames(1);
    }
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
    return there;
}

// Sets a console's sliders, stage after stage, each to where its target reads on the screen
// (`aim(i)`, 0..1 along slider i), until the task is done; a found stage shows for a moment
// before the next target comes up.
inline void MatchSlidersByStage(PlayTest& t, const std::vector<engine::Ref<Orvane::Interactable::InteractableSliderComponent>>& sliders,
                                const std::function<float(size_t)>& aim, const std::function<int()>& stage) {
    const size_t count = t.Here([&] { return std::min<size_t>(sliders.size(), 3); });
    for (int round = 0; round < 8 && !t.watch.complete; ++round) {
        const int at = t.Here(stage);
        for (size_t i = 0; i < count && !t.watch.complete; ++i) {
            auto* slider = t.Here([&] { return sliders[i].Get(); });
            const float length = t.Here([&] { return slider->GuideLength; });
            DragSlider(t, slider, [&, i] { return aim(i) * length - length / 2; }, length * 0.003f);
        }
        t.FramesUntil([&] { return t.watch.complete || t.Here(stage) != at; }, 60 * 5);
    }
}

// The radio's wave: amplitude, frequency and phase of the signal on its screen.
inline void PlayRadioSignal(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& radio = static_cast<Orvane::Interactable::RadioSignalTaskComponent&>(s);
    MatchSlidersByStage(
        t, radio.Sliders,
        [&](size_t i) {
            return i == 0 ? (radio.GoalAmplitude.Get() - 5) / 35
                   : i == 1 ? (radio.GoalFrequency.Get() - 0.05f) / 0.15f
                            : radio.GoalPhase.Get() / 6.28f;
        },
        [&] { return radio.CurrentStage.Get(); });
}

// The picture's place and turn: its x, y and angle over the solution's.
inline void PlayAlignImage(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& align = static_cast<Orvane::Interactable::AlignImageTaskComponent&>(s);
    MatchSlidersByStage(
        t, align.sliders,
        [&](size_t i) {
            return i == 0 ? (align.GoalXPos.Get() + 75) / 150
                   : i == 1 ? (align.GoalYPos.Get() + 25) / 50
                            : (align.GoalRotationAngle.Get() + 60) / 120;
        },
        [&] { return align.CurrentStage.Get(); });
}

} // namespace window_test

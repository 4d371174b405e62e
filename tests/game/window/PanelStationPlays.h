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

#include <SDL.h>

#include <cmath>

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

} // namespace window_test

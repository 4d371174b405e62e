/*
 * Keeps a list of the pips that announce themselves through the event manager and repositions them
 * in `LateUpdate`. Registration moves a pip under the canvas, and unregistration only drops it
 * from the list. Pips that die without unregistering are swept out before each placement.
 */
#include "game/hud/HudPipUiController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/ui/HudPips.h"
#include "game/utilities/EventManager.h"

#include <algorithm>
#include <optional>

namespace Orvane::Hud {

using Utilities::EventManager;
using UI::HudPipUiElement;

namespace {

// The cast matches the exact type only: a payload holding anything but this `Ref`, even a raw pip
// pointer, gives null.
UI::HudPipUiElement* PipOf(const std::any& data) {
    if (const auto* ref = std::any_cast<engine::Ref<HudPipUiElement>>(&data)) return ref->Get();
    return nullptr;
}

} // namespace

void HudPipUiController::Reflect(engine::FieldVisitor& v) {
    v("mainCamera", mainCamera);
    v("screenRectTransform", screenRectTransform);
    v("canvasRectTransform", canvasRectTransform);
}

void HudPipUiController::Start() {
    EventManager::StartListening(HudPipUiElement::RegisterEventKey,
        {this, &HudPipUiController::RegisterOffscreenTrackerHudUiElement});
    EventManager::StartListening(HudPipUiElement::UnregisterEventKey,
        {this, &HudPipUiController::UnregisterOffscreenTrackerHudUiElement});
    listening = true;
}

void HudPipUiController::OnDestroy() {
    // Without a completed `Start` there is nothing to take back.
    if (!listening) return;
    EventManager::StopListening(HudPipUiElement::RegisterEventKey,
        {this, &HudPipUiController::RegisterOffscreenTrackerHudUiElement});
    EventManager::StopListening(HudPipUiElement::UnregisterEventKey,
        {this, &HudPipUiController::UnregisterOffscreenTrackerHudUiElement});
    listening = false;
}

void HudPipUiController::RegisterOffscreenTrackerHudUiElement(std::any data) {
    HudPipUiElement* pip = PipOf(data);
    auto* canvas = canvasRectTransform.Get();
    // Registrations that arrive while one is under way, for instance set off by the reparenting
    // below, are ignored, so the pip is not listed twice.
    if (!pip || isRegistering || !canvas) return;
    isRegistering = true;
    hudElements.emplace_back(pip);
    pip->transform()->SetParent(canvas->transform(), true);
    // Rotation and scale are set after the reparenting, so whatever that does to them does not
    // last.
    pip->transform()->SetLocalRotation(pip->InitialRotation());
    pip->transform()->SetLocalScale(engine::Vector3::one);
    isRegistering = false;
}

void HudPipUiController::UnregisterOffscreenTrackerHudUiElement(std::any data) {
    const auto ref = std::any_cast<engine::Ref<HudPipUiElement>>(&data);
    if (!ref) return;
    // Compares the unchecked pointers, so a pip can be found and removed even when it is no longer
    // alive.
    auto it = std::find_if(hudElements.begin(), hudElements.end(),
        [&](const auto& held) { return held.UncheckedPtr() == ref->UncheckedPtr(); });
    if (it != hudElements.end()) hudElements.erase(it);
}

void HudPipUiController::LateUpdate() {
    // The camera can go away with its scene, so a dead reference is replaced by the current main
    // camera.
    if (!mainCamera.IsAlive()) mainCamera = engine::render::Camera::main();
    auto* cam = mainCamera.Get();
    auto* screen = screenRectTransform.Get();
    auto* canvas = canvasRectTransform.Get();
    if (!cam || !screen || !canvas) return;
    // Stays empty while there is no local ape; the pips are placed all the same and have to cope
    // without a distance.
    std::optional<engine::Vector3> playerPosition;
    auto* players = PlayerSystem::Instance();
    if (auto* ape = players ? players->GetLocalPlayer() : nullptr) playerPosition = ape->transform()->position();
    std::erase_if(hudElements, [](const auto& held) { return !held.IsAlive(); });
    // Walks a copy, because repositioning may lead to pips registering or unregistering, which
    // would invalidate iterators into `hudElements`.
    const auto pips = hudElements;
    for (const auto& held : pips)
        if (auto* pip = held.Get()) pip->Reposition(*cam, *screen, *canvas, playerPosition);
}

} // namespace Orvane::Hud

/*
 * Drives two bars by polling the local player each frame. The health bar compares the current
 * value with the last one it saw and leaves the hiding to a coroutine, restarted on each change.
 * The throw bar follows the drop-press progress directly and uses a coroutine only to flash at
 * full charge. Both bars start with their group inactive.
 */
#include "game/hud/PlayerBars.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/session/FrontEndSeams.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Hud {

// ---- health bar

void PlayerHealthBarController::Reflect(engine::FieldVisitor& v) {
    v("canvasGroup", canvasGroup);
    v("progressImage", progressImage);
}

void PlayerHealthBarController::Awake() {
    group = canvasGroup ? canvasGroup->gameObject() : nullptr;
    if (auto* g = group.Get()) g->SetActive(false);
}

void PlayerHealthBarController::Update() {
    auto* ape = ::Player::PlayerController::Local();
    auto* vitals = ape ? ape->VitalsController.Get() : nullptr;
    if (!vitals || !vitals->IsValid() || Session::TutorialSeam::Running()) return;
    const float h = vitals->CurrentHealthValue01();
    // An exact comparison is enough, since lastHealthValue is a copy of an earlier reading.
    // Returning here also leaves a running hide countdown undisturbed. The stored value starts at
    // 1, so a player first seen at full health does not bring the bar up.
    if (h == lastHealthValue) return;
    if (auto* g = group.Get(); g && !g->activeSelf() && !healthGoingUp) {
        if (auto* c = canvasGroup.Get()) c->SetAlpha(1);
        g->SetActive(true);
    }
    if (auto* fill = progressImage.Get()) fill->SetFillAmount(h);
    const bool rose = h > lastHealthValue;
    healthGoingUp = rose;
    if (rose) RestartHide(5);
    lastHealthValue = h;
    if (!rose) RestartHide(2);
}

void PlayerHealthBarController::RestartHide(float delay) {
    // An older countdown left running would deactivate the group while the new delay is still
    // counting.
    if (routineHealthDisplay) StopCoroutine(routineHealthDisplay);
    routineHealthDisplay = StartCoroutine(HideAfter(delay));
}

engine::Routine PlayerHealthBarController::HideAfter(float delay) {
    co_yield engine::WaitForSeconds(delay);
    float level = 1;
    while (true) {
        // Tested before the subtraction, so alpha 0 is shown for one frame before the group is
        // switched off. With frames of 0.25 s the alpha goes 0.75, 0.5, 0.25, 0, and the next pass
        // ends the loop: a fade of about one second.
        const bool emptied = level <= 0;
        level = std::max(0.0f, level - engine::Time::deltaTime());
        if (emptied) break;
        if (auto* c = canvasGroup.Get()) c->SetAlpha(level);
        auto* ape = ::Player::PlayerController::Local();
        auto* vitals = ape ? ape->VitalsController.Get() : nullptr;
        if (auto* fill = progressImage.Get(); fill && vitals && vitals->IsValid()) fill->SetFillAmount(vitals->CurrentHealthValue01());
        co_yield nullptr;
    }
    if (auto* c = canvasGroup.Get()) c->SetAlpha(0);
    if (auto* g = group.Get()) g->SetActive(false);
}

// ---- throw bar

void PlayerThrowBarController::Reflect(engine::FieldVisitor& v) {
    v("canvasGroup", canvasGroup);
    v("progressImage", progressImage);
    v("audioSource", audioSource);
    v("colorCritical", colorCritical);
    v("colorDefault", colorDefault);
    v("imagesToTint", imagesToTint);
}

void PlayerThrowBarController::Awake() {
    group = canvasGroup ? canvasGroup->gameObject() : nullptr;
    if (auto* g = group.Get()) g->SetActive(false);
    ResetColors();
}

void PlayerThrowBarController::Tint(float t) {
    // Linear blend: 0 gives colorDefault, 1 gives colorCritical, and values outside that range are
    // clamped.
    const engine::Color c = colorDefault + (colorCritical - colorDefault) * engine::Mathf::Clamp01(t);
    for (const auto& image : imagesToTint)
        if (auto* i = image.Get()) i->SetColor(c);
}

void PlayerThrowBarController::StopFlash() {
    if (routineFlash) StopCoroutine(routineFlash);
    routineFlash = {};
}

void PlayerThrowBarController::ResetColors() {
    // The flash has to stop before the tint is reset, or its next step would colour the images
    // again.
    StopFlash();
    routineStarted = false;
    Tint(0);
}

void PlayerThrowBarController::Update() {
    auto* hands = Interactable::PlayerInteractController::Of(::Player::PlayerController::Local());
    const float p = hands && hands->IsValid() ? hands->CurrentDropPressProgress() : 0;
    auto* g = group.Get();
    if (p > 0) {
        if (auto* fill = progressImage.Get()) fill->SetFillAmount(p);
        if (g && !g->activeSelf()) g->SetActive(true);
        if (auto* sound = audioSource.Get()) sound->pitch = p * 5;
        // The last fifth of the charge drives the tint: 0.9 gives about 0.5, halfway between the
        // colours. From 1 on the flash takes over, and routineStarted keeps it from being
        // restarted every frame.
        if (p > 0.8f && p < 1) {
            Tint((p - 0.8f) / 0.2f);
        } else if (p >= 1 && !routineStarted) {
            routineStarted = true;
            StopFlash();
            routineFlash = StartCoroutine(Flash());
        }
        return;
    }
    // An inactive group means the bar is already reset, so the steps below run once, on the first
    // frame without a press.
    if (!g || !g->activeSelf()) return;
    g->SetActive(false);
    if (auto* fill = progressImage.Get()) fill->SetFillAmount(0);
    ResetColors();
}

engine::Routine PlayerThrowBarController::Flash() {
    float counter = 0;
    while (true) {
        // Maps the cosine from -1..1 to 0..1. It starts at 1, the critical colour the ramp was
        // heading for, and 50 radians per second make about eight flashes a second.
        Tint((std::cos(counter) + 1) / 2);
        counter += engine::Time::deltaTime() * 50;
        co_yield nullptr;
    }
}

} // namespace Orvane::Hud

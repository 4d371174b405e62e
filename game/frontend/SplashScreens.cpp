/*
 * Runs the start-up splash as a chain of coroutines. Enabling the screen starts the brand splash,
 * which waits for the engine's splash, shows the lettering, clears the scrim and later asks for
 * the lettering to be hidden; the end of that fade raises the finished event. The main scene's
 * arrival starts a second coroutine, which waits for the first, holds and fades the art and
 * destroys the object. The finished event is also raised when the scrim or the brand controller is
 * missing, since the start-up waits for it.
 */
#include "game/frontend/SplashScreens.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "game/frontend/AppearingLetters.h"

#include <algorithm>

namespace Orvane::Frontend {

// ---- the brand splash

void SplashTessikController::Reflect(engine::FieldVisitor& v) {
    v("group", group);
    v("tessikLetters", tessikLetters);
}

void SplashTessikController::Awake() {
    if (auto* g = group.Get()) {
        g->SetAlpha(0);
        g->gameObject()->SetActive(false);
    }
}

// Listeners hear of the start before the coroutine that switches the group on is started.
void SplashTessikController::ShowTessik() {
    OnTessikSplashStartedEvent().Invoke();
    StartCoroutine(ShowRoutine());
}

void SplashTessikController::HideTessik() { StartCoroutine(HideRoutine()); }

engine::Routine SplashTessikController::ShowRoutine() {
    if (auto* g = group.Get()) {
        g->SetAlpha(1);
        g->gameObject()->SetActive(true);
    }
    co_yield engine::WaitForSeconds(0.1f);
    if (auto* letters = tessikLetters.Get()) letters->Play();
}

engine::Routine SplashTessikController::HideRoutine() {
    // A full fade takes a quarter second.
    for (;;) {
        // Fetched again on each pass because the group may be destroyed between frames. The loop
        // then ends early and the finished event below still goes out.
        auto* g = group.Get();
        if (!g) break;
        // At 0.02 s a frame the alpha drops by 0.08, so from 1 it is clamped to 0 on the 13th
        // frame.
        const float alpha = std::max(0.0f, g->alpha() - 4 * engine::Time::deltaTime());
        g->SetAlpha(alpha);
        if (alpha <= 0) {
            g->gameObject()->SetActive(false);
            break;
        }
        co_yield nullptr;
    }
    Core::OnTessikSplashFinishedEvent().Invoke();
}

// ---- the splash screen

void SplashScreenUiController::Reflect(engine::FieldVisitor& v) {
    v("initialScrimGroup", initialScrimGroup);
    v("splashContentGroup", splashContentGroup);
    v("tessikSplashController", tessikSplashController);
    v("splashArtHoldDuration", splashArtHoldDuration);
    v("splashArtFadeDuration", splashArtFadeDuration);
}

// The object has to outlive the scene change, because its closing sequence begins only once the
// main scene is loaded. That sequence destroys it at the end.
void SplashScreenUiController::Awake() { engine::Object::DontDestroyOnLoad(gameObject()); }

void SplashScreenUiController::OnEnable() {
    // Enabling the object again must not start a second brand splash.
    if (scrimFadeCoroutine) return;
    if (auto* scrim = initialScrimGroup.Get()) {
        scrim->SetAlpha(1);
        scrimFadeCoroutine = StartCoroutine(TESSIKSplash());
        return;
    }
    // Without a scrim there is no brand splash; the start-up must not wait for it.
    engine::Debug::LogWarning("The splash has no scrim: the brand splash is skipped", this);
    Core::OnTessikSplashFinishedEvent().Invoke();
}

engine::Routine SplashScreenUiController::TESSIKSplash() {
    auto finished = [] { return engine::Application::isSplashScreenFinished(); };
    co_yield engine::WaitUntil(finished);
    SplashTessikController* tessik = tessikSplashController.Get();
    if (tessik) tessik->ShowTessik();
    SetAlpha(initialScrimGroup.Get(), 0);
    // Counted from ShowTessik, so it includes the 0.1 s pause before the letters play and leaves
    // them about 3.4 s before the fade begins.
    co_yield engine::WaitForSeconds(3.5f);
    // Looked up anew, as the pointer taken before the wait may no longer be valid.
    if (SplashTessikController* t = tessikSplashController.Get())
        t->HideTessik();
    else
        Core::OnTessikSplashFinishedEvent().Invoke();
}

void SplashScreenUiController::OnMainSceneLoaded() {
    // The handle stays set after the first call, so later calls are ignored.
    if (splashSequenceCoroutine) return;
    splashSequenceCoroutine = StartCoroutine(SplashSequenceRoutine());
}

void SplashScreenUiController::SetAlpha(engine::ui::CanvasGroup* target, float alpha) {
    if (target) target->SetAlpha(alpha);
}

engine::Routine SplashScreenUiController::FadeCanvasGroup(engine::Ref<engine::ui::CanvasGroup> target, float from, float to,
                                                          float duration) {
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // Tested before the division, so a duration of 0 jumps straight to the end value. It also
        // makes the fade land exactly on it.
        if (elapsed >= duration) {
            SetAlpha(target.Get(), to);
            co_return;
        }
        // Fading from 1 to 0 over 1 s, an elapsed time of 0.25 gives 0.75.
        SetAlpha(target.Get(), from + (to - from) * std::clamp(elapsed / duration, 0.0f, 1.0f));
        co_yield nullptr;
    }
}

engine::Routine SplashScreenUiController::SplashSequenceRoutine() {
    // The brand coroutine ends once the hide is requested, so the art's hold time can begin while
    // the lettering is still fading.
    if (scrimFadeCoroutine) co_yield scrimFadeCoroutine;
    if (splashContentGroup.Get()) {
        SetAlpha(splashContentGroup.Get(), 1);
        co_yield engine::WaitForSeconds(splashArtHoldDuration);
        co_yield FadeCanvasGroup(splashContentGroup, 1, 0, splashArtFadeDuration);
    }
    engine::Object::Destroy(gameObject());
}

} // namespace Orvane::Frontend

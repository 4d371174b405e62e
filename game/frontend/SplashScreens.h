#pragma once
// The first seconds of the app: an opaque scrim until the engine's own splash is over, the
// brand splash (lettering that fades in, waits and fades out), then, once the menu is up,
// the splash art for a moment and its fade. The start-up loader waits for the brand splash.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/FrontEndViews.h"

namespace engine::ui {
class CanvasGroup;
}

namespace Orvane::Frontend {

class AppearingLetters;

class SplashTessikController : public engine::Behaviour {
    ENGINE_COMPONENT(SplashTessikController)

public:
    engine::Ref<engine::ui::CanvasGroup> group;
    engine::Ref<AppearingLetters> tessikLetters;

    static engine::Event<>& OnTessikSplashStartedEvent() { return Orvane::Core::OnTessikSplashStartedEvent(); }
    static engine::Event<>& OnTessikSplashFinishedEvent() { return Orvane::Core::OnTessikSplashFinishedEvent(); }

    void ShowTessik();
    void HideTessik();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    engine::Routine ShowRoutine();
    engine::Routine HideRoutine();
};

class SplashScreenUiController : public engine::Behaviour, public Core::IStartUpSplash {
    ENGINE_COMPONENT(SplashScreenUiController)

public:
    engine::Ref<engine::ui::CanvasGroup> initialScrimGroup;
    engine::Ref<engine::ui::CanvasGroup> splashContentGroup;
    engine::Ref<SplashTessikController> tessikSplashController;
    float splashArtHoldDuration = 1;
    float splashArtFadeDuration = 1;

    void OnMainSceneLoaded() override;
    static void SetAlpha(engine::ui::CanvasGroup* target, float alpha);
    static engine::Routine FadeCanvasGroup(engine::Ref<engine::ui::CanvasGroup> target, float from, float to, float duration);

    bool ClosingStarted() const { return splashSequenceCoroutine.IsSet(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine TESSIKSplash();
    engine::Routine SplashSequenceRoutine();

    engine::Coroutine scrimFadeCoroutine;
    engine::Coroutine splashSequenceCoroutine;
};

} // namespace Orvane::Frontend

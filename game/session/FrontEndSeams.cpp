#include "game/session/FrontEndSeams.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"

namespace {
struct Statics {
    engine::Event<> splashFinished;
    engine::Ref<TutorialStateManager> tutorial;
};
Statics& S() { return engine::WorldStatic<Statics>(); }
} // namespace

engine::Event<>& SplashTessikController::OnTessikSplashFinishedEvent() { return S().splashFinished; }

void SplashTessikController::Reflect(engine::FieldVisitor& v) { v("showSeconds", showSeconds); }

void SplashTessikController::Update() {
    if (finished_) return;
    shown_ += engine::Time::deltaTime();
    if (shown_ < showSeconds) return;
    finished_ = true;
    S().splashFinished.Invoke();
}

void SplashScreenUiController::OnMainSceneLoaded() {
    if (closings == 0) closings = 1;
}

void LoadingScreenSelectorController::TriggerPolaroidsLoading(const std::string&) {
    shown = true;
    variant = "Polaroids";
}
void LoadingScreenSelectorController::TriggerLaunchLoading(const std::string&) {
    shown = true;
    variant = "Launch";
}
void LoadingScreenSelectorController::TriggerHangarLoading(const std::string&) {
    shown = true;
    variant = "Hangar";
}
void LoadingScreenSelectorController::Hide() { shown = false; }


TutorialStateManager* TutorialStateManager::Instance() { return S().tutorial.Get(); }
void TutorialStateManager::Awake() {
    if (!S().tutorial.IsAlive()) S().tutorial = this;
}
void TutorialStateManager::OnDestroy() {
    if (S().tutorial.Get() == this) S().tutorial = nullptr;
}

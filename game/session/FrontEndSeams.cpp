/*
 * Keeps one tutorial manager per world: the first to wake takes the slot while no live one holds
 * it, and only the holder empties it.
 */
#include "game/session/FrontEndSeams.h"

#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace {
struct Statics {
    engine::Ref<TutorialStateManager> tutorial;
};
Statics& S() { return engine::WorldStatic<Statics>(); }
} // namespace

TutorialStateManager* TutorialStateManager::Instance() { return S().tutorial.Get(); }
void TutorialStateManager::Awake() {
    if (!S().tutorial.IsAlive()) S().tutorial = this;
}
void TutorialStateManager::OnDestroy() {
    if (S().tutorial.Get() == this) S().tutorial = nullptr;
}

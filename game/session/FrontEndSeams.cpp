/*
 * Keeps one tutorial manager per world for code that must not depend on the tutorial itself.
 */
#include "game/session/FrontEndSeams.h"

#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Session {

namespace {
struct SeamStatics {
    engine::Ref<engine::Behaviour> tutorial;
};
SeamStatics& Seams() { return engine::WorldStatic<SeamStatics>(); }
} // namespace

engine::Behaviour* TutorialSeam::Running() { return Seams().tutorial.Get(); }
void TutorialSeam::Register(engine::Behaviour* manager) {
    // The first living manager keeps the place; a dead one is replaced.
    if (!Seams().tutorial.IsAlive()) Seams().tutorial = manager;
}
void TutorialSeam::Unregister(const engine::Behaviour* manager) {
    // A manager that isn't the registered one changes nothing.
    if (Seams().tutorial.Get() == manager) Seams().tutorial = nullptr;
}

} // namespace Orvane::Session

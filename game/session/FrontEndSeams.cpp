#include "game/session/FrontEndSeams.h"

#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Session {

namespace {
struct Statics {
    engine::Ref<engine::Behaviour> tutorial;
};
Statics& S() { return engine::WorldStatic<Statics>(); }
} // namespace

engine::Behaviour* TutorialSeam::Running() { return S().tutorial.Get(); }
void TutorialSeam::Register(engine::Behaviour* manager) {
    if (!S().tutorial.IsAlive()) S().tutorial = manager;
}
void TutorialSeam::Unregister(const engine::Behaviour* manager) {
    if (S().tutorial.Get() == manager) S().tutorial = nullptr;
}

} // namespace Orvane::Session

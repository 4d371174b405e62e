/*
 * Runs events or changes the UI selection as objects are switched on and off. Event components
 * either invoke at once or go through InvokeNextFrame, which picks a carrier for the delay
 * according to whether the object is still active. Selection components share SelectNow, one after
 * a frame's wait and the other immediately.
 */
#include "game/frontend/EventOnEnable.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/presentation/GameUtilities.h"
#include "game/utilities/DebugHelper.h"

#include <functional>

namespace Vellora::UI {

namespace {

// The callable is taken by value so that the coroutine holds its own copy across the wait.
engine::Routine RunAfterOneFrame(std::function<void()> run) {
    co_yield nullptr;
    run();
}

// One rendered frame later. A component whose object has just gone inactive cannot run a
// routine of its own, so the game's delayed actions carry the call then.
template <class T>
void InvokeNextFrame(T& owner) {
    // The reference is resolved only when the call runs, so an owner that is gone by then is
    // skipped instead of being used through a stale pointer.
    engine::Ref<T> self(&owner);
    auto run = [self] {
        if (auto* live = self.Get()) live->eventToRun.Invoke();
    };
    if (owner.gameObject()->activeInHierarchy()) {
        owner.StartCoroutine(RunAfterOneFrame(run));
        return;
    }
    if (auto* delayed = Orvane::Presentation::GameUtilities::Inst()) {
        delayed->DelayedAction(run, owner.gameObject(), 0);
        return;
    }
    engine::Debug::LogWarning("No delayed actions for an inactive object: the event runs at once", &owner);
    run();
}

// With no target or no current event system, the existing selection stays as it is.
void SelectNow(engine::GameObject* target) {
    auto* events = engine::ui::EventSystem::current();
    if (!target || !events) return;
    events->SetSelectedGameObject(target);
    DebugHelper::VobranPrint("Selecting object " + target->name());
}

} // namespace

void RunEventOnEnable::Reflect(engine::FieldVisitor& v) {
    v("eventToRun", eventToRun);
    v("delayOneFrame", delayOneFrame);
}

void RunEventOnEnable::OnEnable() {
    if (delayOneFrame)
        InvokeNextFrame(*this);
    else
        eventToRun.Invoke();
}

void RunEventOnDisable::Reflect(engine::FieldVisitor& v) {
    v("eventToRun", eventToRun);
    v("delayOneFrame", delayOneFrame);
}

void RunEventOnDisable::OnDisable() {
    if (delayOneFrame)
        InvokeNextFrame(*this);
    else
        eventToRun.Invoke();
}

void SelectObjectOnEnable::Reflect(engine::FieldVisitor& v) { v("objectToSelect", objectToSelect); }

void SelectObjectOnEnable::OnEnable() { StartCoroutine(SelectNextFrame()); }

engine::Routine SelectObjectOnEnable::SelectNextFrame() {
    co_yield nullptr;
    SelectNow(objectToSelect.Get());
}

void SelectObjectOnDisable::Reflect(engine::FieldVisitor& v) { v("objectToSelect", objectToSelect); }

// Selects directly, without a routine, because the object may already be inactive here.
void SelectObjectOnDisable::OnDisable() { SelectNow(objectToSelect.Get()); }

} // namespace Vellora::UI

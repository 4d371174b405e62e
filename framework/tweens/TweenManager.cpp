/*
 * Drives the registered tweens of a world from three lists, one for each engine step. Registration
 * puts a tween in the list of its update type; each step then ticks the active tweens of its list
 * and records the positions of those whose Tick returns true. A guard object erases the recorded
 * positions when the pass ends. The manager itself is found through a per-world record that Awake
 * fills and OnDestroy clears.
 */
#include "framework/tweens/TweenManager.h"

#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

namespace KestrumGames::Tweens {
namespace {

struct Recorded {
    engine::Ref<TweenManager> inst;
};

engine::Ref<TweenManager>& InstRef() { return engine::WorldStatic<Recorded>().inst; }

// Removes what a pass recorded, also when a callback's exception ends the pass early.
class RemovalAfterPass {
public:
    RemovalAfterPass(TweenManager::TweenList& tweens, std::vector<int>& toRemove) : tweens_(tweens), toRemove_(toRemove) {}
    ~RemovalAfterPass() {
        // Erasing from the back keeps the lower positions valid: with 1 and 3 recorded, erasing 1
        // first would shift the tween at 3 down to 2.
        for (auto it = toRemove_.rbegin(); it != toRemove_.rend(); ++it)
            if (*it < static_cast<int>(tweens_.size())) tweens_.erase(tweens_.begin() + *it);
        toRemove_.clear();
    }
    // A copy would run the removal at its own end, possibly in the middle of the pass.
    RemovalAfterPass(const RemovalAfterPass&) = delete;
    RemovalAfterPass& operator=(const RemovalAfterPass&) = delete;

private:
    TweenManager::TweenList& tweens_;
    std::vector<int>& toRemove_;
};

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references would dangle after the wait.
engine::Routine DelayedActionRoutine(TweenAction action, engine::Ref<engine::Object> callingObject, float time) {
    co_yield engine::WaitForSeconds(time);
    if (!callingObject.IsAlive() || !action) co_return;
    try {
        action();
    } catch (...) {
        engine::Debug::LogError("Exception calling delayed function on object " + callingObject->name() +
                                " after time " + engine::ToString(time));
        engine::Debug::LogException(std::current_exception());
    }
}

} // namespace

TweenManager* TweenManager::Inst() { return InstRef().Get(); }

void TweenManager::RunOnStart() { InstRef() = nullptr; }

void TweenManager::Awake() {
    auto& inst = InstRef();
    if (inst.IsAlive() && inst.Get() != this) {
        engine::Debug::LogError(
            "Cannot have two TweenManager instances, destroying the new one and leaving original instance", this);
        engine::Object::Destroy(gameObject());
        // Leaves before the record is written, so Inst keeps returning the first manager.
        return;
    }
    inst = this;
}

void TweenManager::OnDestroy() {
    auto& inst = InstRef();
    // Only the recorded manager clears the record; a duplicate that Awake destroyed must not make
    // the world lose the original.
    if (inst.UncheckedPtr() == this) inst = nullptr;
}

TweenManager::TweenList& TweenManager::ListFor(Tween::UpdateType type) {
    switch (type) {
    case Tween::UpdateType::FixedUpdate: return fixedUpdateTweens;
    case Tween::UpdateType::LateUpdate: return lateUpdateTweens;
    default: return updateTweens;
    }
}

void TweenManager::RegisterTween(std::shared_ptr<Tween> tween) {
    if (!tween) return;
    ListFor(tween->update).push_back(std::move(tween));
}

void TweenManager::UnregisterTween(const Tween* tween) {
    if (!tween) return;
    auto& list = ListFor(tween->update);
    auto it = std::find_if(list.begin(), list.end(), [tween](const auto& t) { return t.get() == tween; });
    if (it != list.end()) list.erase(it);
}

void TweenManager::DoUpdate(float deltaTime, TweenList& tweens, std::vector<int>& toRemove) {
    // Declared before the loop so that its destructor runs after the last tick. The loop goes by
    // index because a registration may reallocate the list, which would invalidate iterators.
    RemovalAfterPass removal(tweens, toRemove);
    // The count is read on every round: tweens registered by callbacks run in this pass.
    for (int i = 0; i < static_cast<int>(tweens.size()); ++i) {
        // A copy: a callback may unregister the tween while it ticks.
        std::shared_ptr<Tween> tween = tweens[i];
        if (!tween) {
            toRemove.push_back(i);
            continue;
        }
        // An inactive tween keeps its place in the list and is merely not advanced.
        if (!tween->isActive) continue;
        if (tween->Tick(deltaTime)) toRemove.push_back(i);
    }
}

void TweenManager::Update() { DoUpdate(engine::Time::deltaTime(), updateTweens, updateTweensToRemove); }
void TweenManager::FixedUpdate() { DoUpdate(engine::Time::deltaTime(), fixedUpdateTweens, fixedUpdateTweensToRemove); }
void TweenManager::LateUpdate() { DoUpdate(engine::Time::deltaTime(), lateUpdateTweens, lateUpdateTweensToRemove); }

void TweenManager::DelayedAction(TweenAction action, engine::Object* callingObject, float time) {
    StartCoroutine(DelayedActionRoutine(std::move(action), engine::Ref<engine::Object>(callingObject), time));
}

} // namespace KestrumGames::Tweens

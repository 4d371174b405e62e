#pragma once
// Advances every registered tween once per engine step: the update list in Update, the
// fixed list in FixedUpdate, the late list in LateUpdate, each with the engine's scaled
// delta (the fixed step length in the fixed step). One manager per world: a second one
// logs an error and destroys its own object.
//
// A pass tolerates callbacks that register, stop or complete tweens: tweens registered
// during the pass are advanced in the same pass; finished ones are removed after it, by
// position from the highest down, so a pass allocates nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/tweens/Tween.h"

#include <memory>
#include <vector>

namespace KestrumGames::Tweens {

// Registers the library's component types by name and its start-up hooks: the recorded
// manager is forgotten before the first scene loads, and a persistent one is made after
// it when the scene brought none.
void RegisterTweensTypes();

class TweenManager : public engine::Behaviour {
    ENGINE_COMPONENT(TweenManager)
public:
    using TweenList = std::vector<std::shared_ptr<Tween>>;

    // The live manager of the current world, or null.
    static TweenManager* Inst();
    // Before the first scene loads: forgets the recorded manager.
    static void RunOnStart();

    // Appends to the list of the tween's update type; no check for a second entry.
    void RegisterTween(std::shared_ptr<Tween> tween);
    // Removes the first entry of the tween from its list; absent: nothing happens.
    void UnregisterTween(const Tween* tween);
    // One pass over one list.
    void DoUpdate(float deltaTime, TweenList& tweens, std::vector<int>& toRemove);

    // Runs `action` after `time` seconds of scaled game time, unless `callingObject` was
    // destroyed meanwhile. An exception from the action is logged. 0 means next frame.
    void DelayedAction(TweenAction action, engine::Object* callingObject, float time);

    TweenList updateTweens, fixedUpdateTweens, lateUpdateTweens;
    std::vector<int> updateTweensToRemove, fixedUpdateTweensToRemove, lateUpdateTweensToRemove;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    TweenList& ListFor(Tween::UpdateType type);
};

} // namespace KestrumGames::Tweens

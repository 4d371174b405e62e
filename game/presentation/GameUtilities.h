#pragma once
// The game's persistent effect spawners. Each keeps one pool per effect template, keyed by the
// template's object name (two templates of the same name share the pool of the first), and
// remembers which pool every instance it handed out came from, so Despawn(obj) returns it
// there; an object that never came from the spawner, or is already back, is left alone.
// A flash effect returns to its pool by itself once its particle systems and sounds are done.
//
// Every wait (delayed actions, effect and animation waits) is a routine of the spawner
// itself: it outlives the object that asked and ends, without resuming, with the spawner.
// Objects waited on are held weakly; a destroyed one counts as finished.
//
// At most one of each spawner lives per world; a second one warns and destroys its own
// object, and the first survives scene loads.
//
// GameUtilities also runs delayed actions and forgets its pools when a scene transition asks
// (ClearObjectPools); GameObjectPool serves VisualFXAsset and can return everything at once.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "framework/pools/DictionaryObjectPool.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Transform;
namespace audio {
class AudioSource;
}
namespace render {
class Animator;
class ParticleSystem;
} // namespace render
} // namespace engine

namespace AdvanceObjectpool {
class ObjectPool;
}

namespace Orvane::Presentation {

// Spawning, self-returning effects and the waits they need, shared by both spawners.
class EffectSpawner : public engine::Behaviour {
public:
    using Callback = std::function<void()>;

    // A pooled instance at that world pose, detached from any parent, at the template's
    // recorded scale and with its own collider enabled; null for a null template.
    engine::GameObject* Spawn(engine::GameObject* templateObject, engine::Vector3 pos, engine::Quaternion rot);
    // The same, parented under `trans` (detached when it is gone) at zero local offset.
    engine::GameObject* Spawn(engine::GameObject* templateObject, engine::Transform* trans);

    // A self-returning effect: lives as long as the longest particle system duration and
    // SpawnFxTimeOverride below it (inactive ones included), then fades out and goes back.
    // A template that already lives in a loaded scene is used itself, without a pool. An
    // effect with no timing source logs an error and stays (onComplete never runs).
    engine::GameObject* SpawnFlashFx(engine::GameObject* templateObject, engine::Vector3 pos, engine::Quaternion rot,
                                     Callback onComplete = {});
    // At `trans`'s position, then parented under it at zero offset and unit local scale.
    engine::GameObject* SpawnFlashFx(engine::GameObject* templateObject, engine::Transform* trans,
                                     Callback onComplete = {});

    // Stops the object's active particle systems and looping of its active sounds, disables its
    // collider, and returns it once they are done. Nothing for a missing object.
    void DespawnAfterParticleSystem(engine::GameObject* obj, Callback onComplete = {});
    // Returns the object once the given systems and sources have finished (without stopping them).
    void Despawn(engine::GameObject* obj, std::vector<engine::render::ParticleSystem*> systems,
                 std::vector<engine::audio::AudioSource*> soundfx, Callback onComplete = {});
    // Returns the object to its pool at once.
    void Despawn(engine::GameObject* obj);
    // Returns the object once the animator's current state on layer 0 has played through.
    void DespawnAfterCurrentAnimation(engine::GameObject* obj, engine::render::Animator* animator,
                                      Callback onComplete = {});

    // Calls `delayedAction` after `time` seconds of scaled game time unless `callingObject`
    // has been destroyed by then (skipped silently). An exception it throws is logged.
    void DelayedAction(Callback delayedAction, engine::GameObject* callingObject, float time);

    AdvanceObjectpool::DictionaryObjectPool objectPools;
    struct PoolEntry {
        engine::Ref<engine::GameObject> instance;
        AdvanceObjectpool::ObjectPool* pool = nullptr;
    };
    // By instance id: the pool each handed-out instance came from. Kept while the pools live.
    std::unordered_map<int, PoolEntry> objectToPoolMap;

protected:
    // Whether Spawn(template, trans) gives the instance a unit local scale (else it keeps the
    // template's world scale under the new parent).
    virtual bool UnitLocalScaleUnderParent() const = 0;

    // Forgets every pool and instance entry; the pools' instances are neither returned nor destroyed.
    void ForgetPools();
    // Starts a wait of this spawner that, once over, returns `obj` and runs `onComplete`.
    void WaitThenDespawn(engine::GameObject* obj, std::function<bool()> keepWaiting, bool skipFirstFrame,
                         Callback onComplete);

private:
    engine::Routine DelayedActionRoutine(Callback action, engine::Ref<engine::GameObject> callingObject,
                                         std::string callingName, float time);
    engine::Routine WaitRoutine(engine::Ref<engine::GameObject> obj, std::function<bool()> keepWaiting,
                                bool skipFirstFrame, Callback onComplete);
};

class GameUtilities : public EffectSpawner {
    ENGINE_COMPONENT(GameUtilities)

public:
    // The live instance of the current world, or null.
    static GameUtilities* Inst();
    static GameUtilities* inst() { return Inst(); }
    // Forgets the recorded instance.
    static void Init();

    // Forgets every pool of the live instance (nothing without one).
    static void ClearObjectPools();

protected:
    void Awake() override;
    void OnDestroy() override;
    bool UnitLocalScaleUnderParent() const override { return true; }
};

class GameObjectPool : public EffectSpawner {
    ENGINE_COMPONENT(GameObjectPool)

public:
    static GameObjectPool* Inst();
    static GameObjectPool* inst() { return Inst(); }
    static void Init();

    // Returns every instance it handed out.
    void DespawnAll();

protected:
    void Awake() override;
    void OnDestroy() override;
    bool UnitLocalScaleUnderParent() const override { return false; }
};

} // namespace Orvane::Presentation

/*
 * Spawns pooled effects, waits for them to finish and returns them to their pools. Spawning
 * records which pool an instance came from, and despawning looks that record up. Timed effects
 * pass through a delay, then a fade-out wait, then the return to the pool, all as coroutines on
 * the spawner. The two spawner kinds at the end each keep one live instance in a per-type slot,
 * which their Awake claims and their OnDestroy releases.
 */
#include "game/presentation/GameUtilities.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/physics/Collider.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/effects/ParticleSystem.h"
#include "framework/pools/ObjectPool.h"
#include "game/presentation/VisualFX.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Orvane::Presentation {

namespace {

void SetColliderEnabled(engine::GameObject* obj, bool enabled) {
    if (auto* collider = obj->GetComponent<engine::physics::Collider>()) collider->SetEnabled(enabled);
}

} // namespace

engine::GameObject* EffectSpawner::Spawn(engine::GameObject* templateObject, engine::Vector3 pos,
                                         engine::Quaternion rot) {
    if (!templateObject) return nullptr;
    // Pools are keyed by name, so two templates with the same name share the pool made for the
    // first.
    const std::string& key = templateObject->name();
    AdvanceObjectpool::ObjectPool* pool = objectPools[key];
    if (!pool) pool = objectPools.AddObjectPool(key, templateObject).get();
    engine::GameObject* instance = pool->Spawn(pos, rot);
    if (!instance) return nullptr;
    engine::Transform* t = instance->transform();
    // Detached before it is placed, so the pose is set in world space and no earlier parent still
    // moves it.
    t->SetParent(nullptr);
    t->SetPositionAndRotation(pos, rot);
    pool->ResetObjectScale(instance);
    // DespawnAfterParticleSystem switches the collider off, so a reused instance needs it back on.
    SetColliderEnabled(instance, true);
    // An instance that comes round again keeps its existing entry, because try_emplace does not
    // overwrite.
    objectToPoolMap.try_emplace(instance->GetInstanceID(), PoolEntry{engine::Ref<engine::GameObject>(instance), pool});
    return instance;
}

engine::GameObject* EffectSpawner::Spawn(engine::GameObject* templateObject, engine::Transform* trans) {
    engine::GameObject* instance = Spawn(templateObject, engine::Vector3::zero, engine::Quaternion::identity);
    if (!instance) return nullptr;
    engine::Transform* t = instance->transform();
    t->SetParent(trans);
    // Done after parenting, so zero and identity mean the parent's own position and rotation.
    t->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
    if (UnitLocalScaleUnderParent()) t->SetLocalScale(engine::Vector3::one);
    return instance;
}

engine::GameObject* EffectSpawner::SpawnFlashFx(engine::GameObject* templateObject, engine::Vector3 pos,
                                                engine::Quaternion rot, Callback onComplete) {
    if (!templateObject) return nullptr;
    // A template placed in a loaded scene is its own effect.
    engine::GameObject* instance =
        templateObject->scene().name().empty() ? Spawn(templateObject, pos, rot) : templateObject;
    if (!instance) return nullptr;
    float lifetime = 0;
    auto systems = instance->GetComponentsInChildren<engine::render::ParticleSystem>(true);
    auto overrides = instance->GetComponentsInChildren<SpawnFxTimeOverride>(true);
    // The longest time wins, inactive children included: systems of 1.5 and 2 seconds with an
    // override of 3 give 3, while an override of 1 would still give 2.
    for (const auto* system : systems) lifetime = std::max(lifetime, system->main.duration);
    for (const auto* timing : overrides) lifetime = std::max(lifetime, timing->DelaySeconds);
    // With neither a system nor an override no despawn is scheduled, so the instance stays and
    // onComplete is not called.
    if (!systems.empty() || !overrides.empty()) {
        // References rather than raw pointers, because the effect or the spawner may be destroyed
        // during the delay.
        engine::Ref<engine::GameObject> effect(instance);
        engine::Ref<EffectSpawner> self(this);
        DelayedAction(
            [self, effect, onComplete] {
                if (self) self->DespawnAfterParticleSystem(effect.Get(), onComplete);
            },
            gameObject(), lifetime);
    }
    if ((systems.empty() && overrides.empty()) || lifetime <= 0)
        engine::Debug::LogError(
            "Effect spawned without any time. Use either a ParticleSystem or SpawnFxTimeOveride, prefab name: " +
                templateObject->name(),
            this);
    return instance;
}

engine::GameObject* EffectSpawner::SpawnFlashFx(engine::GameObject* templateObject, engine::Transform* trans,
                                                Callback onComplete) {
    // A null template returns before trans is checked, so only a real template with a null trans
    // throws.
    if (!templateObject) return nullptr;
    if (!trans) throw engine::ArgumentNullException("trans");
    engine::GameObject* instance =
        SpawnFlashFx(templateObject, trans->position(), engine::Quaternion::identity, std::move(onComplete));
    if (!instance) return nullptr;
    engine::Transform* t = instance->transform();
    t->SetParent(trans);
    t->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
    t->SetLocalScale(engine::Vector3::one);
    return instance;
}

// First stage of the ending: it stops new particles and sound loops, then waits for what is left
// to die out. An effect that is already destroyed ends here without onComplete.
void EffectSpawner::DespawnAfterParticleSystem(engine::GameObject* obj, Callback onComplete) {
    if (!engine::IsAlive(obj)) return;
    auto systems = obj->GetComponentsInChildren<engine::render::ParticleSystem>(false);
    auto sounds = obj->GetComponentsInChildren<engine::audio::AudioSource>(false);
    // A looping sound would keep playing and the wait would not end.
    for (auto* sound : sounds) sound->loop = false;
    for (auto* system : systems) system->Stop(true, engine::render::ParticleSystemStopBehavior::StopEmitting);
    Despawn(obj, std::move(systems), std::move(sounds), std::move(onComplete));
    // The fading effect stops colliding at once, before it goes back to the pool.
    SetColliderEnabled(obj, false);
}

void EffectSpawner::Despawn(engine::GameObject* obj, std::vector<engine::render::ParticleSystem*> systems,
                            std::vector<engine::audio::AudioSource*> soundfx, Callback onComplete) {
    // Held as references so that a sound or system destroyed during the wait counts as finished.
    std::vector<engine::Ref<engine::render::ParticleSystem>> heldSystems(systems.begin(), systems.end());
    std::vector<engine::Ref<engine::audio::AudioSource>> heldSounds(soundfx.begin(), soundfx.end());
    auto keepWaiting = [heldSystems = std::move(heldSystems), heldSounds = std::move(heldSounds)] {
        for (const auto& sound : heldSounds)
            if (sound && sound->isPlaying()) return true;
        for (const auto& system : heldSystems)
            if (system && system->IsAlive(true)) return true;
        return false;
    };
    WaitThenDespawn(obj, std::move(keepWaiting), false, std::move(onComplete));
}

void EffectSpawner::DespawnAfterCurrentAnimation(engine::GameObject* obj, engine::render::Animator* animator,
                                                 Callback onComplete) {
    auto keepWaiting = [held = engine::Ref<engine::render::Animator>(animator)] {
        // A missing animator ends the wait.
        if (!held) throw engine::NullReferenceException("the animator is gone");
        // A normalizedTime of 1 is one full pass of the state: 0.75 waits, and 1.2 ends the wait
        // unless layer 0 is in transition. A looping state therefore ends after its first pass.
        return held->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f || held->IsInTransition(0);
    };
    // The first check is put off by a frame, so a state requested just before this call has time
    // to begin.
    WaitThenDespawn(obj, std::move(keepWaiting), true, std::move(onComplete));
}

void EffectSpawner::WaitThenDespawn(engine::GameObject* obj, std::function<bool()> keepWaiting, bool skipFirstFrame,
                                    Callback onComplete) {
    StartCoroutine(WaitRoutine(engine::Ref<engine::GameObject>(obj), std::move(keepWaiting), skipFirstFrame,
                               std::move(onComplete)));
}

// The parameters are taken by value because the coroutine lives on after its caller returns, when
// references would dangle.
engine::Routine EffectSpawner::WaitRoutine(engine::Ref<engine::GameObject> obj, std::function<bool()> keepWaiting,
                                           bool skipFirstFrame, Callback onComplete) {
    if (skipFirstFrame) co_yield nullptr;
    while (true) {
        bool wait = false;
        try {
            wait = keepWaiting();
        } catch (...) {
            // A condition that throws counts as finished, so a failure cannot keep the effect
            // waiting forever.
            wait = false;
        }
        if (!wait) break;
        co_yield nullptr;
    }
    // Does nothing if the object is gone, but onComplete still runs afterwards.
    Despawn(obj.Get());
    if (onComplete) onComplete();
}

void EffectSpawner::Despawn(engine::GameObject* obj) {
    if (!engine::IsAlive(obj)) return;
    auto it = objectToPoolMap.find(obj->GetInstanceID());
    // Both the id and the stored reference must match. An object that did not come from a pool,
    // such as a scene template used as its own effect, is left where it is.
    if (it == objectToPoolMap.end() || it->second.instance.Get() != obj) return;
    it->second.pool->Despawn(obj);
}

void EffectSpawner::DelayedAction(Callback delayedAction, engine::GameObject* callingObject, float time) {
    // The name is copied now so the error message can still use it if the action destroys the
    // object.
    std::string name = callingObject ? callingObject->name() : std::string();
    StartCoroutine(DelayedActionRoutine(std::move(delayedAction), engine::Ref<engine::GameObject>(callingObject),
                                        std::move(name), time));
}

engine::Routine EffectSpawner::DelayedActionRoutine(Callback action, engine::Ref<engine::GameObject> callingObject,
                                                    std::string callingName, float time) {
    co_yield engine::WaitForSeconds(time);
    // A null or destroyed calling object cancels the action silently.
    if (!callingObject) co_return;
    try {
        if (action) action();
    } catch (...) {
        // Failures are logged with their context and then as the exception itself, and go no
        // further than this coroutine.
        engine::Debug::LogError("Exception calling delayed function on object " + callingName + " after time " +
                                    engine::ToString(time),
                                this);
        engine::Debug::LogException(std::current_exception(), this);
    }
}

// Both are emptied together because the map's entries refer to the pools. Instances still out in
// the scene are unknown to Despawn from then on.
void EffectSpawner::ForgetPools() {
    objectPools.RemoveAllObjectPools();
    objectToPoolMap.clear();
}

} // namespace Orvane::Presentation

namespace {

// One slot exists for each spawner type, so the two kinds do not displace each other.
template <class T>
struct SpawnerSlot {
    engine::Ref<T> inst;
};

// The first live spawner of its kind stays; a later one warns and removes its own object.
template <class T>
void Claim(T* self, const char* duplicateWarning) {
    auto& slot = engine::WorldStatic<SpawnerSlot<T>>();
    // A slot whose spawner has been destroyed tests as empty, so a new one can take it over.
    if (slot.inst && slot.inst.Get() != self) {
        engine::Debug::LogWarning(duplicateWarning, self);
        engine::Object::Destroy(self->gameObject());
        return;
    }
    slot.inst = engine::Ref<T>(self);
    engine::Object::DontDestroyOnLoad(self->gameObject());
}

template <class T>
void Release(T* self) {
    auto& slot = engine::WorldStatic<SpawnerSlot<T>>();
    // A rejected duplicate also runs this when destroyed, and the comparison keeps it from
    // clearing the slot of the spawner that stayed.
    if (slot.inst.Get() == self) slot.inst = engine::Ref<T>();
}

} // namespace

namespace Orvane::Presentation {

GameUtilities* GameUtilities::Inst() { return engine::WorldStatic<SpawnerSlot<GameUtilities>>().inst.Get(); }
// Empties the slot without destroying the spawner it pointed to.
void GameUtilities::Init() { engine::WorldStatic<SpawnerSlot<GameUtilities>>().inst = engine::Ref<GameUtilities>(); }

void GameUtilities::Awake() {
    Claim(this, "Cannot have two GameUtilities, destroying the this one and leaving original inst");
}
void GameUtilities::OnDestroy() { Release(this); }

void GameUtilities::ClearObjectPools() {
    // Without a live instance there is nothing to clear, so the call can come at any time.
    if (GameUtilities* self = Inst()) self->ForgetPools();
}

GameObjectPool* GameObjectPool::Inst() { return engine::WorldStatic<SpawnerSlot<GameObjectPool>>().inst.Get(); }
void GameObjectPool::Init() { engine::WorldStatic<SpawnerSlot<GameObjectPool>>().inst = engine::Ref<GameObjectPool>(); }

void GameObjectPool::Awake() {
    Claim(this, "Cannot have two GameObjectPools, destroying the this one and leaving original inst");
}
void GameObjectPool::OnDestroy() { Release(this); }

void GameObjectPool::DespawnAll() {
    // Collected first, so that the map is no longer being walked when the pools take their objects
    // back.
    std::vector<engine::GameObject*> instances;
    for (const auto& [id, entry] : objectToPoolMap)
        if (entry.instance) instances.push_back(entry.instance.Get());
    for (engine::GameObject* obj : instances) Despawn(obj);
}

} // namespace Orvane::Presentation

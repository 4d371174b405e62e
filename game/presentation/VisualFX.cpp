/*
 * Effect assets spawn a template through the GameObjectPool, play an optional sound and then scale
 * the spawned instance; a separate component ties a sound to a particle system's play state. Play
 * and PlayAtPoint share the same steps and differ in where the effect goes and which object
 * carries the sound. Completion callbacks are wrapped so that they do nothing once their owner is
 * gone.
 */
#include "game/presentation/VisualFX.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/render/effects/ParticleSystem.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/presentation/GameUtilities.h"

#include <string>

namespace Orvane::Presentation {

void SpawnFxTimeOverride::Reflect(engine::FieldVisitor& v) { v("DelaySeconds", DelaySeconds); }

void ParticleSystemSfxPlayer::Reflect(engine::FieldVisitor& v) {
    v("soundOnParticleSystemPlay", soundOnParticleSystemPlay);
    v("stopPlaybackOnSystemStopped", stopPlaybackOnSystemStopped);
}

void ParticleSystemSfxPlayer::Awake() {
    particles = engine::Ref<engine::render::ParticleSystem>(GetComponent<engine::render::ParticleSystem>());
    // Without an event the instance stays null, and Update and OnDestroy skip the sound.
    if (auto* sound = soundOnParticleSystemPlay.Get()) soundInstance = sound->CreateAudioEventInstance(gameObject());
}

void ParticleSystemSfxPlayer::Update() {
    // A missing or destroyed system counts as not playing, so losing it in mid-play is handled as
    // a stop.
    const bool playing = particles && particles->isPlaying();
    if (soundInstance) {
        // Sounds until stopped.
        if (playing && !wasPlaying) soundInstance->Play();
        if (stopPlaybackOnSystemStopped && !playing && wasPlaying) soundInstance->Stop();
    }
    // Stored after both comparisons, so each change fires once: for states off, on, on, off the
    // sound plays on the second frame and, if asked, stops on the fourth.
    wasPlaying = playing;
}

void ParticleSystemSfxPlayer::OnDestroy() {
    if (soundInstance) soundInstance->Release();
    soundInstance.reset();
}

void VisualFXAsset::Reflect(engine::FieldVisitor& v) {
    v("FxPrefab", FxPrefab);
    v("BindType", BindType);
    v("ScaleMultiplier", ScaleMultiplier);
    v("soundRef", soundRef);
}

namespace {

// Runs `onComplete` only while `guard` lives; none when there is nothing to run.
std::function<void()> Guarded(engine::Object* guard, std::function<void()> onComplete) {
    // An empty callback stays an empty function, so a receiver can still test for it; a wrapper
    // around it would throw when run.
    if (!onComplete) return {};
    // The Ref is captured instead of the raw pointer, so an owner destroyed while the effect runs
    // is noticed. A null guard means the callback never runs.
    return [alive = engine::Ref<engine::Object>(guard), onComplete = std::move(onComplete)] {
        if (alive) onComplete();
    };
}

} // namespace

void VisualFXAsset::CheckBindType() const {
    // The enum is a reflected integer field, so it can hold a number that names no enumerator.
    if (BindType != VisualBindType::World && BindType != VisualBindType::WorldParentRotation &&
        BindType != VisualBindType::Parented)
        throw engine::ArgumentOutOfRangeException("BindType " + std::to_string(static_cast<int>(BindType)) +
                                                  " is not a bind type");
}

void VisualFXAsset::Scale(engine::GameObject* instance) const {
    // Only a vector close to zero in all three parts is skipped; (1, 0, 1) still applies and
    // flattens y. A local scale of (2, 2, 2) with multiplier (1, 0.5, 1) becomes (2, 1, 2).
    if (!instance || ScaleMultiplier.sqrMagnitude() < 1e-10f) return;
    engine::Transform* t = instance->transform();
    engine::Vector3 s = t->localScale();
    t->SetLocalScale({s.x * ScaleMultiplier.x, s.y * ScaleMultiplier.y, s.z * ScaleMultiplier.z});
}

void VisualFXAsset::Play(engine::Transform* source, std::function<void()> onComplete) {
    GameObjectPool* pool = GameObjectPool::Inst();
    if (!pool) return;
    // Checked before spawning, so a bad type throws with nothing created. Without a pool the call
    // has already returned and the type goes unchecked.
    CheckBindType();
    auto done = Guarded(source ? source->gameObject() : nullptr, std::move(onComplete));
    engine::GameObject* instance = nullptr;
    if (BindType == VisualBindType::Parented) {
        instance = pool->SpawnFlashFx(FxPrefab.Get(), source, done);
        // The sound sits on the source here, so it needs no spawned instance; the other branch
        // plays it on the instance.
        if (soundRef && source) soundRef->PlayOneShot(source->gameObject(), 0);
    } else {
        // Without a source the effect appears at the world origin, unrotated.
        engine::Vector3 at = source ? source->position() : engine::Vector3::zero;
        engine::Quaternion rot = BindType == VisualBindType::WorldParentRotation && source ? source->rotation()
                                                                                           : engine::Quaternion::identity;
        instance = pool->SpawnFlashFx(FxPrefab.Get(), at, rot, done);
        if (soundRef && instance) soundRef->PlayOneShot(instance, 0);
    }
    Scale(instance);
}

void VisualFXAsset::PlayAtPoint(engine::GameObject* owner, engine::Vector3 pos, std::function<void()> onComplete) {
    GameObjectPool* pool = GameObjectPool::Inst();
    if (!pool) return;
    auto done = Guarded(owner, std::move(onComplete));
    // The bind type does not affect placement here, yet an invalid one still throws.
    CheckBindType();
    engine::GameObject* instance = pool->SpawnFlashFx(FxPrefab.Get(), pos, engine::Quaternion::identity, done);
    if (soundRef && instance) soundRef->PlayOneShot(instance, 0);
    Scale(instance);
}

} // namespace Orvane::Presentation

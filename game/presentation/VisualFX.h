#pragma once
// Effect content: a marker that fixes an effect template's lifetime, and an effect asset
// that binds a template, how it attaches to its source, a scale and a sound. Effect assets
// spawn through the live GameObjectPool and do nothing without one.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio

namespace engine::render {
class ParticleSystem;
}

namespace Orvane::Presentation {

// On an effect template: the effect lives at least DelaySeconds.
class SpawnFxTimeOverride : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnFxTimeOverride)

public:
    float DelaySeconds = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

// Sounds while the particle system on its object plays: starts the sound when the system
// starts playing and, if asked, stops it when the system stops. It owns its sound instance.
class ParticleSystemSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(ParticleSystemSfxPlayer)

public:
    engine::Ref<KestrumGames::Audio::AudioEvent> soundOnParticleSystemPlay;
    bool stopPlaybackOnSystemStopped = false;

    engine::Ref<engine::render::ParticleSystem> particles;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> soundInstance;
    bool wasPlaying = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

class VisualFXAsset : public engine::Asset {
    ENGINE_ASSET(VisualFXAsset)

public:
    enum class VisualBindType : std::int32_t {
        // At the source's position, identity rotation, not parented.
        World = 0,
        // At the source's position with its rotation, not parented.
        WorldParentRotation = 1,
        // Under the source at zero offset.
        Parented = 2,
    };

    engine::Ref<engine::GameObject> FxPrefab;
    VisualBindType BindType = VisualBindType::World;
    // Multiplies the instance's local scale; the zero vector leaves it alone.
    engine::Vector3 ScaleMultiplier{1, 1, 1};
    // Played once when the effect spawns; optional.
    engine::Ref<KestrumGames::Audio::AudioEvent> soundRef;

    // Spawns the effect at or under `source` by BindType; `onComplete` runs when the effect
    // ends, only if `source` still exists then. A BindType outside the list is an
    // ArgumentOutOfRangeException.
    void Play(engine::Transform* source, std::function<void()> onComplete = {});
    // Spawns at `pos`, identity rotation, not parented, whatever the bind type; `onComplete`
    // runs only if `owner` still exists when the effect ends.
    void PlayAtPoint(engine::GameObject* owner, engine::Vector3 pos, std::function<void()> onComplete = {});

    void Reflect(engine::FieldVisitor& v) override;

private:
    void Scale(engine::GameObject* instance) const;
    void CheckBindType() const;
};

} // namespace Orvane::Presentation

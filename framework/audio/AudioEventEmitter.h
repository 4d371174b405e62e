#pragma once
// Plays one audio event on its scene object without code: the instance is created when the
// emitter starts and released when it is destroyed, and played or stopped by configured
// triggers (the object enabled or disabled, collisions, colliders or the listener entering
// or leaving its trigger volume, UI pointer events). State triggers come in pairs, one side
// of each always holds in currentTriggers; momentary ones are never stored. UI code may
// also call Play directly, held back by a cooldown against rapid repeats.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/assets/LayerMask.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PhysicsMessages.h"
#include "engine/ui/EventInterfaces.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestrumGames::Audio {

class AudioEventEmitter : public engine::Behaviour,
                          public engine::physics::ITriggerReceiver,
                          public engine::physics::ICollisionReceiver,
                          public engine::ui::IPointerEnterHandler,
                          public engine::ui::IPointerExitHandler,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler {
    ENGINE_COMPONENT(AudioEventEmitter)
public:
    enum class AudioEventTrigger : std::uint32_t {
        None = 0,
        ObjectEnable = 1,
        ObjectDisable = 2,
        CollisionEnter = 4,
        CollisionExit = 8,
        TriggerVolumeEnter = 16,
        TriggerVolumeExit = 32,
        ListenerEnterTrigger = 64,
        ListenerExitTrigger = 128,
        UIPointerEnter = 256,
        UIPointerExit = 512,
        UIPointerDown = 1024,
        UIPointerUp = 2048,
    };
    enum class TriggerConditionMode : std::int32_t { Any = 0, All = 1 };

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<AudioEvent> audioEvent;
    std::shared_ptr<AudioEventInstance> eventInstance;
    float repeatedTriggerCooldown = 0.0f;
    AudioEventTrigger playTriggers = AudioEventTrigger::None;
    AudioEventTrigger stopTriggers = AudioEventTrigger::None;
    TriggerConditionMode playTriggerConditionMode = TriggerConditionMode::Any;
    TriggerConditionMode stopTriggerConditionMode = TriggerConditionMode::Any;
    bool isOverridingDistances = false;
    std::vector<AudioSourceDistanceConfig> distanceOverrides;
    std::string tagFilter;
    engine::LayerMask layerFilter = 0;
    engine::Ref<engine::physics::Collider> triggerCollider;
    bool isInitialized = false;
    AudioEventTrigger currentTriggers = static_cast<AudioEventTrigger>(2690);
    float unscaledTimeAtLastPlayback = 0.0f;

    // Plays when more than the cooldown has passed since the last call (unscaled time).
    void Play();
    void Stop();

    bool PassesFilters(const engine::GameObject* other) const;
    bool HasLayerFilter() const { return static_cast<int>(layerFilter) != 0; }
    bool PassesLayerFilter(const engine::GameObject* obj) const;
    void HandleTrigger(AudioEventTrigger addFlag, AudioEventTrigger removeFlag);
    // Raises InvalidOperationException for a mode other than Any or All.
    void TryTrigger(AudioEventTrigger configuredTriggers, TriggerConditionMode mode, AudioEventTrigger incomingFlag,
                    const std::function<void()>& action) const;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void OnCollisionExit(const engine::physics::Collision& collision) override;
    void OnPointerEnter(engine::ui::PointerEventData&) override;
    void OnPointerExit(engine::ui::PointerEventData&) override;
    void OnPointerDown(engine::ui::PointerEventData&) override;
    void OnPointerUp(engine::ui::PointerEventData&) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Momentary(AudioEventTrigger flag, const engine::GameObject* other, const engine::physics::Collision* collision);
    bool Passes(AudioEventTrigger configured, TriggerConditionMode mode, AudioEventTrigger flag) const;
};

constexpr AudioEventEmitter::AudioEventTrigger operator|(AudioEventEmitter::AudioEventTrigger a,
                                                         AudioEventEmitter::AudioEventTrigger b) {
    return static_cast<AudioEventEmitter::AudioEventTrigger>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

} // namespace KestrumGames::Audio

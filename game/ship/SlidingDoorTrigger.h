#pragma once
// Opens a set of sliding doors while any player stands in this object's trigger and closes
// them when the last one leaves. The doors ease towards their target every frame (faster the
// farther they are); the opening and closing sounds play only when the state changes. Objects
// count as players by their layer.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMessages.h"

#include <memory>
#include <string>
#include <vector>

namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio

namespace Orvane::Ship {

class SlidingDoorTrigger : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(SlidingDoorTrigger)
public:
    struct Door {
        engine::Ref<engine::Transform> doorTransform;
        // In the door's own axes.
        engine::Vector3 openOffset{1.5f, 0, 0};
        engine::Vector3 closedPosition, openPosition;
        void Reflect(engine::FieldVisitor& v);
    };

    // ---- authored
    std::vector<Door> doors;
    float doorSpeed = 2.0f;
    std::string playerLayerName = "Player";
    engine::Ref<KestrumGames::Audio::AudioEvent> doorOpenSound, doorCloseSound;

    // ---- runtime
    int playerLayer = -1;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> doorOpenSoundInstance, doorCloseSoundInstance;
    std::vector<engine::Ref<engine::GameObject>> playersInTrigger;
    bool isAnyPlayerInTrigger = false;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Orvane::Ship

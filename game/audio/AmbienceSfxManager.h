#pragma once
// The ship's background loops: which loops sound follows the room the local player is in
// and the ship's phase. A loop that already sounds is never restarted by a re-evaluation.
// Evaluation happens when the local player's room changes and at every phase change;
// before the first, nothing sounds.
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Map {
class RoomSO;
}

namespace Orvane::Audio {

class AmbienceSfxManager : public Utils::Singleton<AmbienceSfxManager> {
    ENGINE_COMPONENT(AmbienceSfxManager)
public:
    enum class ShipAmbienceState : std::int32_t { PreLaunch = 0, InFlight = 1, Landed = 2, Exploded = 3 };

    struct AmbienceInfo {
        // None: every room.
        engine::Ref<Map::RoomSO> room;
        engine::Ref<KestrumGames::Audio::AudioEvent> ambience;
        bool playBeforeLaunch = false;
        bool playInFlight = false;
        bool playAfterLanding = false;
        bool playAfterShipExploded = false;
        void Reflect(engine::FieldVisitor& v);
    };

    bool IsPersistentSingleton() const override { return false; }
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    std::vector<AmbienceInfo> ambiences;
    std::vector<std::shared_ptr<KestrumGames::Audio::AudioEventInstance>> ambienceInstances;
    engine::Ref<Map::RoomSO> currentRoom;
    ShipAmbienceState currentState = ShipAmbienceState::PreLaunch;

    // Phase changes. Each happens whatever the old phase; an unexpected order only warns.
    void NotifyEnteredSpace();
    void NotifyLandedSuccessfully();
    void NotifyShipExplosionStarted();
    void UpdateAmbiences();

protected:
    void OnAwake() override;
    void Update() override;
    void OnOnDestroy() override;

private:
    void Transition(ShipAmbienceState expected, ShipAmbienceState next);
    bool isInitialized = false;
};

const char* ToString(AmbienceSfxManager::ShipAmbienceState state);

} // namespace Orvane::Audio

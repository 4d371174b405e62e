#pragma once
// One row of the crew list: the player's name (plain text), accents in the player's suit
// colour, the speaking accent, whether the player is this peer's own or the leader (the
// master client), and one status at a time: ready or not ready (in the lobby and after
// arrival), downed, unwell, busy with a mission task, or fine.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/TextComponent.h"

#include <vector>

class PlayerNetworkData;
namespace Orvane::Player {
class PlayerVitalsController;
} // namespace Orvane::Player
class TaskSystem;

namespace Orvane::Hud {

class PlayerItemUIController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerItemUIController)
public:
    // ---- authored
    engine::Ref<engine::ui::TextComponent> playerNameText;
    std::vector<engine::Ref<engine::ui::Graphic>> colorAccents;
    engine::Ref<engine::GameObject> objectAccentNormal, objectAccentSpeaking;
    engine::Color playerColorFilter{1, 1, 1, 1};
    engine::Ref<engine::GameObject> objectWhileReady, objectWhileNotReady, objectWhileHealthy, objectWhileUnhealthy,
        objectWhileDowned, objectWhileAssignedTask;
    engine::Ref<engine::ui::HorizontalLayoutGroup> containerStatusObjects;
    engine::EventList<> onIsLocalPlayer, onIsNotLocalPlayer, onIsLeader, onIsNotLeader;

    // ---- runtime
    engine::Ref<PlayerNetworkData> player;
    engine::Ref<Player::PlayerVitalsController> vitalsController;
    bool callbacksRegistered = false;
    bool isPlayerAssignedTask = false;
    bool isInPlayerSitPhase = false;
    bool wasPlayerDowned = false;
    bool wasPlayerHealthy = false;
    bool isPlayerSpeaking = false;
    bool registeredPlayerEvents = false;

    // A missing, invalid or unloading vitals controller counts as not downed and healthy.
    bool vitalsControllerIsReady() const;
    bool IsPlayerDowned() const;
    bool IsPlayerHealthy() const;

    // Binds the row to a player; the crew list calls it once, after it made the row.
    void SetPlayer(PlayerNetworkData* newPlayer);
    void UpdateVisuals();
    void OnTasksChanged();
    void OnPlayerIsSpeaking(PlayerNetworkData* playerData, bool isSpeaking);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SubscribeSpeaking();
    void UnsubscribeSpeaking();
    // The scheduler this row listens to.
    engine::Ref<TaskSystem> taskSource;
};

} // namespace Orvane::Hud

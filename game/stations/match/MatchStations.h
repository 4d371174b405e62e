#pragma once
// The match's own stations: the lobby's ready chairs and the lull console.
//
// A ready chair marks its sitter ready while they sit (the lobby launches once everybody is
// seated) and shows them seated on every peer; during the take-off nobody may stand up.
//
// The settings console opens the mission settings screen for the master client in the lobby;
// the mission screen shows the mission the master client chose, on every peer.
//
// The lull console grants the mission's one lull: unavailable in the lobby, available once
// play begins, spent by its first successful use. Its availability is written only by its
// state authority; other peers may only spend it (RPC_ForceAvailabilityState accepts false
// alone), and the mission loop checks the lull request itself against the console's user.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "game/core/MissionInterfaces.h"
#include "game/interactable/Interactable.h"

#include <cstdint>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Orvane::Interactable {

class ReadyChair : public Interactable, public Core::ILobbyChair {
    ENGINE_COMPONENT(ReadyChair)
public:
    engine::Ref<engine::GameObject> glowyEffectObject;
    bool ForceGlow = false;
    bool ForceDisableInteract = false;

    engine::net::Networked<std::uint8_t> currentPanicActionNdx{this, "currentPanicActionNdx", 0};

    bool IsGlowing() const { return isGlowyOnLandingActivated; }
    engine::net::PlayerRef ShownSeatedPlayer() const { return prevInteractingPlayer; }

    // Refused while the take-off plays.
    bool IsExitable() const override;

    // ---- ILobbyChair
    bool IsChairInUse() const override { return IsInteracting(); }
    std::uint32_t ChairObjectRawId() const override;
    void SeatLocalPlayerForLaunch() override;

    void FixedUpdateNetwork() override;
    void LateUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void onInteractStartRender(PlayerInteractController* interactor) override;
    void onInteractFinishRender() override;

private:
    void updateGlow();

    engine::net::PlayerRef prevInteractingPlayer;
    bool isGlowyOnLandingActivated = false;
    bool lastActionButtonPressed = false;
};

class InteractableMissionLullComponent : public Interactable, public Core::IMissionLullConsole {
    ENGINE_COMPONENT(InteractableMissionLullComponent)
public:
    static constexpr float kLullSeconds = 15.0f;

    engine::net::Networked<bool> IsAvailable{this, "IsAvailable", false};
    engine::EventList<> onAvailableVisualState, onUnavailableVisualState;
    engine::EventList<> onInteractionSucceeded, onInteractionFailed;

    // Every peer plays the outcome of a use, except the initiator, who played it already.
    engine::net::Rpc<bool, engine::net::PlayerRef> RPC_NotifyLullRequestComplete{
        this, "RPC_NotifyLullRequestComplete", engine::net::RpcSources::PlayerArgument(1), engine::net::RpcTargets::All,
        &InteractableMissionLullComponent::OnNotifyLullRequestComplete};
    // Only spends the lull: a request for true is refused.
    engine::net::Rpc<bool> RPC_ForceAvailabilityState{
        this, "RPC_ForceAvailabilityState", engine::net::RpcSources::Anyone("only false is accepted"),
        engine::net::RpcTargets::StateAuthority, &InteractableMissionLullComponent::OnForceAvailabilityState};

    bool IsExitable() const override { return true; }
    // Its use is instant: the user is its focus player, else the player whose use made them
    // its state authority.
    engine::net::PlayerRef LullUser() const override;

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void LateUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController*) override { return true; }
    void onInteractStart(PlayerInteractController* interactor) override;
    void onReset() override;

private:
    void OnNotifyLullRequestComplete(bool wasSuccess, engine::net::PlayerRef initiator, const engine::net::RpcInfo& info);
    void OnForceAvailabilityState(bool targetValue, const engine::net::RpcInfo& info);

    bool _wasVisuallyAvailable = true;
    bool _wasPregame = false;
};

// The lobby's settings console: only the master client may use it, and only in the lobby; a
// use opens the mission settings screen and holds the ape still until the screen closes.
class InteractableSettingsMenuComponent : public Interactable {
    ENGINE_COMPONENT(InteractableSettingsMenuComponent)
public:
    engine::Ref<UICommon::ViewUIReferenceAsset> View;
    engine::EventList<> onMatchStarted;
    engine::EventList<> onIsLeaderClient, onIsNotLeaderClient;

    bool IsExitable() const override { return true; }

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void LateUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    bool isLeaderClient() const;
    bool isLeaderClientEvent = false;
    bool isVisibleEvent = true;
};

// The screen of the mission the session will fly, on every peer: follows the networked
// mission index the master client sets, and shows nothing before the first one arrives.
class MissionSelectConsoleScreenController : public engine::Behaviour {
    ENGINE_COMPONENT(MissionSelectConsoleScreenController)
public:
    engine::Ref<engine::ui::TextComponent> missionNameLabel;
    engine::Ref<engine::ui::Image> missionIconImage;

    void CheckCurrentMissionSettings();
    std::uint16_t ShownMissionIndex() const { return cachedMissionIndex; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override { CheckCurrentMissionSettings(); }
    void Update() override { CheckCurrentMissionSettings(); }

private:
    std::uint16_t cachedMissionIndex = 0;
};

void RegisterMatchTypes();

} // namespace Orvane::Interactable

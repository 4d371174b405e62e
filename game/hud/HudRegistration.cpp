/*
 * Hands the HUD's component and asset types to the engine's type registry in a single guarded
 * pass. Components and assets go through separate calls, so a new type needs its header included
 * above and a line of the matching kind in the list.
 */
#include "game/hud/HudRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/hud/ActionLogUIController.h"
#include "game/hud/HelpRequests.h"
#include "game/hud/LandingUIController.h"
#include "game/hud/NotificationUIController.h"
#include "game/hud/ShipStatusUIController.h"
#include "game/hud/HudPipUiController.h"
#include "game/hud/ControllerGuideController.h"
#include "game/hud/EmoteSo.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/hud/EmoteWheelUIController.h"
#include "game/hud/InteractableTooltipUIController.h"
#include "game/hud/InteractableUIController.h"
#include "game/hud/RespawnButton.h"
#include "game/hud/TaskPhaseTimerLabelUpdater.h"
#include "game/hud/TasksFinishedMessageUiController.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/hud/PauseMenu.h"
#include "game/hud/PlayerAccoladeController.h"
#include "game/hud/PlayerBars.h"
#include "game/hud/PlayerItemUIController.h"
#include "game/hud/PlayerListUIController.h"
#include "game/hud/WorldLabels.h"
#include "game/hud/ScreenShare.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TypewriterEffect.h"
#include "game/hud/TaskListUIController.h"
#include "game/hud/TaskMapIcon.h"

#include <mutex>

namespace Orvane::Hud {

void RegisterHudTypes() {
    // A plain static, so the pass runs once for the whole process and not once per world.
    // `call_once` makes a concurrent caller wait for the pass to finish, so whoever returns from
    // here finds the full list registered. Should a registration throw, the flag stays unset and
    // the next call starts again from the top of the list.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<Input::PlayerCapabilitiesBasedEnabler>();
        // A data asset and not a component on an object, hence `RegisterAsset`.
        engine::RegisterAsset<Vellora::Gameplay::MapTaskColorIconUIReplacementSO>();
        // The leading `::` is needed for types declared outside any namespace; the other names are
        // looked up from `Orvane::Hud` outwards.
        engine::RegisterComponent<::TaskItemUIController>();
        engine::RegisterComponent<TaskListUIController>();
        engine::RegisterComponent<HudPipUiController>();
        engine::RegisterComponent<::ScreenShareOverlayUIController>();
        engine::RegisterComponent<::ScreenSharePointerNetworkObject>();
        engine::RegisterComponent<::ScreenSharePointerUIController>();
        engine::RegisterComponent<ActionLogEntryUIController>();
        engine::RegisterComponent<ActionLogUIController>();
        engine::RegisterComponent<NotificationUIController>();
        engine::RegisterComponent<LandingUIController>();
        engine::RegisterComponent<ShipStatusUIController>();
        // The marker and its manager belong together: the manager looks for a
        // `HelpRequestComponent` on the object it spawns, and without one the requester and room
        // would not be filled in.
        engine::RegisterComponent<HelpRequestComponent>();
        engine::RegisterComponent<HelpRequestManager>();
        engine::RegisterComponent<TypewriterEffect>();
        engine::RegisterComponent<TaskMapIcon>();
        // The pause menu, the crew list and its rows, the player bars, world labels, accolade badges.
        engine::RegisterComponent<PauseMenuLauncher>();
        engine::RegisterComponent<PauseMenuUiController>();
        engine::RegisterComponent<PauseMenuInputDisabler>();
        engine::RegisterComponent<InGamePopupInputDisabler>();
        engine::RegisterComponent<PlayerListUIController>();
        engine::RegisterComponent<PlayerItemUIController>();
        engine::RegisterComponent<PlayerHealthBarController>();
        engine::RegisterComponent<PlayerThrowBarController>();
        engine::RegisterComponent<PlayerWorldHUDUIController>();
        engine::RegisterComponent<WorldUIManager>();
        engine::RegisterComponent<BillboardController>();
        engine::RegisterComponent<PlayerAccoladeController>();
        // The emote wheel, the controller guide, the prompts, the phase label and the messages.
        engine::RegisterAsset<EmoteSo>();
        engine::RegisterComponent<EmoteWheelLauncher>();
        engine::RegisterComponent<EmoteWheelUIController>();
        engine::RegisterComponent<ControllerGuideController>();
        // The prompt and the tooltip are independent components: the first polls the local
        // player's target each frame, the second waits for an event from the same player's hands.
        engine::RegisterComponent<InteractableUIController>();
        engine::RegisterComponent<InteractableTooltipUIController>();
        engine::RegisterComponent<Vellora::Common::RespawnButton>();
        engine::RegisterComponent<TaskPhaseTimerLabelUpdater>();
        engine::RegisterComponent<TasksFinishedMessageUiController>();
    });
}

} // namespace Orvane::Hud

/*
 * Puts a confirmation popup between the click and the respawn, which happens only in the callback
 * handed to that popup.
 */
#include "game/hud/RespawnButton.h"

#include "engine/core/Methods.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/player/PlayerController.h"
#include "game/uicommon/UIPopupManager.h"

using KestrumGames::Localization::LocalizationUtilities;

namespace Vellora::Common {

void RespawnButton::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Respawn", &RespawnButton::Respawn);
}

void RespawnButton::Respawn() {
    engine::Debug::Log("Trying to respawn", this);
    // The ape of the moment of the click; one gone by the confirmation is not respawned.
    engine::Ref<::Player::PlayerController> ape(::Player::PlayerController::Local());
    KestrumGames::UI::Common::UIPopupManager::ShowConfirmPopup(
        LocalizationUtilities::Translate(std::string("pausemenu_respawn")),
        LocalizationUtilities::Translate(std::string("pausemenu_respawn_question_body")),
        [ape] {
            // The lambda holds its own copy of the ref and not the button, so it does not depend
            // on the button still existing. With no local player at the click, the popup still
            // opens and confirming does nothing.
            if (auto* p = ape.Get()) p->Respawn();
        },
        nullptr, kConfirmDelaySeconds);
}

} // namespace Vellora::Common

/*
 * Picks where popups from the publisher's REST layer and from the session flow end up. With a
 * player present both presenters forward to UIPopupManager; otherwise both are set to null.
 */
#include "game/setup/PopupRouting.h"

#include "game/session/SessionPopups.h"
#include "game/uicommon/UIPopupManager.h"
#include "vellora/rest/VLApiUtility.h"

#include <utility>

namespace Orvane::Setup {

void InstallPopupRouting(bool interactive) {
    using KestrumGames::UI::Common::UIPopupManager;
    if (!interactive) {
        Vellora::Common::VLApiUtility::SetRetryPopupPresenter(nullptr);
        Session::SessionPopups::SetPresenter(nullptr);
        return;
    }
    // The retry popup's only button is its confirm; there is no way out but the retry.
    Vellora::Common::VLApiUtility::SetRetryPopupPresenter(
        [](const std::string& title, const std::string& body, std::function<void()> onConfirm) {
            UIPopupManager::ShowInfoPopup(title, body, std::move(onConfirm));
        });
    Session::SessionPopups::SetPresenter([](Session::PopupRequest request) {
        // The error popup is given only the body, so a generic error that carries a confirm
        // callback takes the info popup below, where the callback is passed on.
        if (request.title == "Popup_GenericError" && !request.onConfirm) return UIPopupManager::ShowErrorPopup(request.body);
        UIPopupManager::ShowInfoPopup(request.title, request.body, std::move(request.onConfirm));
    });
}

} // namespace Orvane::Setup

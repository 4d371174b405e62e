/*
 * Turns both kinds of popup into a PopupRequest and passes it to the presenter stored for the
 * current world, or logs and confirms it when none is stored. World-static storage keeps worlds in
 * one process from sharing a presenter.
 */
#include "game/session/SessionPopups.h"

#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Session {

namespace {
struct Slot {
    SessionPopups::Presenter presenter;
};

void Present(PopupRequest request) {
    auto& slot = engine::WorldStatic<Slot>();
    if (slot.presenter) return slot.presenter(std::move(request));
    engine::Debug::Log("Popup: " + request.title + ": " + request.body);
    // Error popups carry an empty onConfirm, and calling an empty std::function throws.
    if (request.onConfirm) request.onConfirm();
}
} // namespace

void SessionPopups::ShowErrorPopup(const std::string& body) {
    Present({"Popup_GenericError", body, "Popup_GenericConfirm", {}});
}

void SessionPopups::ShowInfoPopup(const std::string& title, const std::string& body, std::function<void()> onConfirm) {
    Present({title, body, "Popup_GenericConfirm", std::move(onConfirm)});
}

void SessionPopups::SetPresenter(Presenter presenter) { engine::WorldStatic<Slot>().presenter = std::move(presenter); }

} // namespace Orvane::Session

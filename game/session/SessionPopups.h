#pragma once
// The popups the session flow asks for (error and information popups with term keys). A
// presenter per world takes the requests: the game's sends them to the popup queue when a
// player can see them. The default one logs the popup and confirms it at once, which is
// what a headless program can do; tests install their own to see and click them.
#include <functional>
#include <string>

namespace Orvane::Session {

struct PopupRequest {
    std::string title;
    std::string body;
    std::string confirmLabel;
    std::function<void()> onConfirm; // may be empty
};

class SessionPopups {
public:
    using Presenter = std::function<void(PopupRequest)>;

    // Title "Popup_GenericError", confirm "Popup_GenericConfirm".
    static void ShowErrorPopup(const std::string& body);
    static void ShowInfoPopup(const std::string& title, const std::string& body, std::function<void()> onConfirm);
    // Null restores the default presenter.
    static void SetPresenter(Presenter presenter);
};

} // namespace Orvane::Session

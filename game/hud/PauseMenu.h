#pragma once
// The pause menu: the launcher that opens its view with the pause action (Escape, the
// gamepad's start button) while the player's controls are live, the menu's controller that
// shows the respawn button only during a match and leaves the game, and the two input
// disablers that block the player's controls and switch the cursor while the menu or an
// in-game popup is open (bound to the views' events).
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "game/input/CursorManager.h"

#include <memory>

namespace engine::input {
class InputActionAsset;
}
namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Orvane::Hud {

class PauseMenuLauncher : public engine::Behaviour {
    ENGINE_COMPONENT(PauseMenuLauncher)
public:
    engine::Ref<UICommon::ViewUIReferenceAsset> pauseMenuRef;

    // Pushes the pause view onto its group's back stack.
    void OpenPauseMenu();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPausePerformed(engine::input::InputAction::CallbackContext context);
    // The game's pause action while this listens to it, with the set that owns it (the
    // input manager may go first).
    engine::input::InputAction* pauseAction = nullptr;
    std::weak_ptr<engine::input::InputActionAsset> pauseActionAsset;
};

class PauseMenuUiController : public engine::Behaviour {
    ENGINE_COMPONENT(PauseMenuUiController)
public:
    engine::Ref<engine::GameObject> respawnButton;

    // Only while the match is in its lobby or in play.
    static bool ShouldShowRespawnButton();
    // Leaves the session for the main menu; without a game manager nothing happens.
    void RequestLeaveGame();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
};

// Blocks the player's controls and turns on a cursor layer; what it blocked comes back when
// it is destroyed while blocking (a view torn down with its scene never hides).
class PlayerInputDisabler : public engine::Behaviour {
public:
    void DisablePlayerInput();
    void EnablePlayerInput();

    void Methods(engine::MethodList& m) override;

protected:
    explicit PlayerInputDisabler(Input::CursorStateLayer cursorLayer) : cursorLayer_(cursorLayer) {}
    void OnDestroy() override;

private:
    Input::CursorStateLayer cursorLayer_;
    bool disabling_ = false;
};

class PauseMenuInputDisabler : public PlayerInputDisabler {
    ENGINE_COMPONENT(PauseMenuInputDisabler)
public:
    PauseMenuInputDisabler() : PlayerInputDisabler(Input::CursorStateLayer::PauseMenu) {}
};

class InGamePopupInputDisabler : public PlayerInputDisabler {
    ENGINE_COMPONENT(InGamePopupInputDisabler)
public:
    InGamePopupInputDisabler() : PlayerInputDisabler(Input::CursorStateLayer::Popup) {}
};

} // namespace Orvane::Hud

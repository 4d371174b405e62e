/*
 * Resolves the names in the action text to pointers once, at construction, so the rest of the game
 * reads actions without string lookups. The default constructor delegates to the one that takes a
 * text; that one parses it into the asset and then binds the six maps one after another. The
 * pointers refer to objects found through the asset, so they may be used only until Dispose drops
 * it.
 */
#include "game/input/GameInputActions.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputActionMap.h"

namespace Orvane::Input {

namespace {

using engine::input::InputAction;
using engine::input::InputActionAsset;

// Takes pointers to members, so one loop can fill any of the map groups. The true arguments make a
// missing map or action throw here, before a null pointer could be stored.
template <class Actions>
void Bind(Actions& actions, InputActionAsset& asset, std::string_view mapName,
          std::initializer_list<std::pair<InputAction* Actions::*, const char*>> members) {
    actions.map = asset.FindActionMap(mapName, true);
    for (auto [member, name] : members) actions.*member = actions.map->FindAction(name, true);
}

} // namespace

GameInputActions::GameInputActions() : GameInputActions(EmbeddedJson()) {}

GameInputActions::GameInputActions(std::string_view json) : asset_(InputActionAsset::FromJson(json)) {
    auto& a = *asset_;
    using C = CursorActions;
    Bind(Cursor, a, "Cursor", {{&C::Point, "Point"}});
    using V = VirtualCursorActions;
    Bind(VirtualCursor, a, "VirtualCursor", {{&V::Move, "Move"}, {&V::Scroll, "Scroll"}, {&V::Click, "Click"}});
    using U = UIActions;
    Bind(UI, a, "UI",
         {{&U::Navigate, "Navigate"}, {&U::Submit, "Submit"}, {&U::Cancel, "Cancel"}, {&U::Click, "Click"},
          {&U::RightClick, "RightClick"}, {&U::MiddleClick, "MiddleClick"}, {&U::ScrollWheel, "ScrollWheel"},
          {&U::GamepadScroll, "GamepadScroll"}, {&U::TrackedDevicePosition, "TrackedDevicePosition"},
          {&U::TrackedDeviceOrientation, "TrackedDeviceOrientation"}, {&U::TabRight, "TabRight"},
          {&U::TabLeft, "TabLeft"}, {&U::ButtonNorth, "ButtonNorth"}, {&U::ButtonEast, "ButtonEast"},
          {&U::ButtonWest, "ButtonWest"}, {&U::ButtonSouth, "ButtonSouth"}, {&U::ButtonStart, "ButtonStart"},
          {&U::ButtonSelect, "ButtonSelect"}, {&U::SummaryDetails, "SummaryDetails"}});
    using P = PlayerActions;
    Bind(Player, a, "Player",
         {{&P::Move, "Move"}, {&P::Look, "Look"}, {&P::Interact, "Interact"}, {&P::Drop, "Drop"}, {&P::Jump, "Jump"},
          {&P::Pause, "Pause"}, {&P::Item, "Item"}, {&P::PushToTalk, "PushToTalk"}});
    using E = EmoteWheelActions;
    Bind(EmoteWheel, a, "EmoteWheel",
         {{&E::StickDirection, "StickDirection"}, {&E::HoldOpen, "HoldOpen"}, {&E::Cancel, "Cancel"}});
    using T = TaskActions;
    Bind(Task, a, "Task",
         {{&T::Click, "Click"}, {&T::GamepadLeftStick, "GamepadLeftStick"}, {&T::MouseDelta, "MouseDelta"},
          {&T::GamepadRightStick, "GamepadRightStick"}, {&T::Navigate, "Navigate"}, {&T::Submit, "Submit"}});
}

GameInputActions::~GameInputActions() { Dispose(); }

// May be called more than once: after the first call asset_ is null and the destructor's call does
// nothing. The asset is disabled before it is released because holders of assetPtr() can keep it
// alive.
void GameInputActions::Dispose() {
    if (!asset_) return;
    asset_->Disable();
    asset_.reset();
}

// A negative index means not found yet. The result is written back through the reference, so later
// calls skip the search, while a failed search leaves the index negative and throws.
const engine::input::InputControlScheme& GameInputActions::Scheme(int& index, std::string_view name) {
    if (index < 0) index = asset_->FindControlSchemeIndex(name);
    if (index < 0) throw engine::ArgumentException("No control scheme '" + std::string(name) + "'");
    return asset_->controlSchemes()[size_t(index)];
}

} // namespace Orvane::Input

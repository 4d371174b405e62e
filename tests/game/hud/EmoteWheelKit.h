#pragma once
// An emote wheel launcher on the current world with a wheel view of its own, hidden, as the
// HUD places them (the view's object starts inactive).
#include "engine/core/GameObject.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace hudtest {

struct EmoteWheelParts {
    Orvane::Hud::EmoteWheelLauncher* launcher = nullptr;
    KestrumGames::UI::Common::ViewUIController* view = nullptr;
};

inline EmoteWheelParts MakeEmoteWheel() {
    auto* handle = engine::Asset::CreateInstance<Orvane::UICommon::ViewUIReferenceAsset>();
    EmoteWheelParts parts;
    parts.view = engine::GameObject::Create("Wheel", false)->AddComponent<KestrumGames::UI::Common::ViewUIController>();
    parts.view->DefaultStateIsShown = false;
    handle->Register(parts.view);
    parts.launcher = engine::GameObject::Create("Launcher")->AddComponent<Orvane::Hud::EmoteWheelLauncher>();
    parts.launcher->emoteWheelViewAsset = handle;
    return parts;
}

} // namespace hudtest

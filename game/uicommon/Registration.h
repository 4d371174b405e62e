#pragma once
// Registers the screens, widgets and popups by type name, with their start-up hooks.
namespace KestrumGames::UI::Common {
void RegisterViewsTypes();
} // namespace KestrumGames::UI::Common

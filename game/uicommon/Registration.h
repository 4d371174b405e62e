#pragma once
// Registers the screens, widgets and popups by type name, with their start-up hooks.
namespace Orvane::UICommon {
void RegisterViewsTypes();
} // namespace Orvane::UICommon

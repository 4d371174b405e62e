#pragma once
// Two flags that widgets and listeners coordinate through, both false at start. They
// belong to the current world, like every other static of the game.
namespace Orvane::Input {

class InputGuards {
public:
    // Set while an animated slider is being edited: view-scoped input listeners ignore
    // their actions meanwhile.
    static bool ViewScopedInputsBlocked();
    static void SetViewScopedInputsBlocked(bool value);
    // Set while an animated dropdown's option list is open.
    static bool IsUiDropdownOpen();
    static void SetIsUiDropdownOpen(bool value);
};

} // namespace Orvane::Input

/*
 * Each accessor fetches the struct through Flags() afresh instead of keeping a reference, so a
 * read or write reaches the flags of the world that is current at the time of the call.
 */
#include "game/input/InputGuards.h"

#include "engine/base/WorldLocal.h"

namespace Orvane::Input {

namespace {
struct GuardFlags {
    bool viewScopedInputsBlocked = false;
    bool isUiDropdownOpen = false;
};
GuardFlags& Flags() { return engine::WorldStatic<GuardFlags>(); }
} // namespace

bool InputGuards::ViewScopedInputsBlocked() { return Flags().viewScopedInputsBlocked; }
void InputGuards::SetViewScopedInputsBlocked(bool value) { Flags().viewScopedInputsBlocked = value; }
bool InputGuards::IsUiDropdownOpen() { return Flags().isUiDropdownOpen; }
void InputGuards::SetIsUiDropdownOpen(bool value) { Flags().isUiDropdownOpen = value; }

} // namespace Orvane::Input

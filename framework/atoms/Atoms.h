#pragma once
// Observable variables and the components that show them.
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/atoms/VariableEnablers.h"
#include "framework/atoms/VariableTextController.h"

namespace KestrumGames::Atoms {
// Registers the library's asset and component types by name, for content.
void RegisterAtomsTypes();
} // namespace KestrumGames::Atoms

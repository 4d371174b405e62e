/*
 * Registers InputIconsTextPrompt, the one component type this module hands to the registry.
 */
#include "engine/input/InputTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/input/InputIconsTextPrompt.h"

namespace engine::input {

void RegisterInputTypes() { RegisterComponent<InputIconsTextPrompt>(); }

} // namespace engine::input

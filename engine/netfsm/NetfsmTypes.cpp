/*
 * Registers the controller alone; machines are plain shared objects it collects from their owners.
 */
#include "engine/netfsm/NetfsmTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/netfsm/StateMachineController.h"

namespace engine::netfsm {

void RegisterNetfsmTypes() { RegisterComponent<StateMachineController>(); }

} // namespace engine::netfsm

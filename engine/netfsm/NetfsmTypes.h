#pragma once
// The component types of the state-machine addon that content files can name. The
// program calls this once at start-up.
namespace engine::netfsm {

void RegisterNetfsmTypes();

} // namespace engine::netfsm

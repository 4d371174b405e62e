#pragma once
// The component types of the networking module that content files can name. The program
// calls this once at start-up.
namespace engine::net {

void RegisterNetTypes();

} // namespace engine::net

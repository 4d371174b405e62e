#pragma once
namespace engine::physics {
// Registers the physics components with the content type registry (once per process).
void RegisterPhysicsTypes();
} // namespace engine::physics

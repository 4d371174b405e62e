#pragma once
namespace engine::render {
// Registers the camera rig, IK and ragdoll components and assets with the content type
// registry (once per process).
void RegisterRigTypes();
} // namespace engine::render

#pragma once
namespace engine::kcc {
// Registers the character controller's components with the content type registry.
void RegisterKccTypes();
} // namespace engine::kcc

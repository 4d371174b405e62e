#pragma once
// Registers the particle components with the type registry (once per program).
namespace engine::render {
void RegisterEffectsTypes();
}

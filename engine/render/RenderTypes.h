#pragma once
// Registers the render components with the type registry; called once at start-up.
namespace engine::render {

void RegisterRenderTypes();

} // namespace engine::render

#pragma once
// Registers the animation components and assets with the type registry.
namespace engine::render {
void RegisterAnimationTypes();
}

/*
 * Computes a sprite's local box from its extent and pivot.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine::render {

Bounds SpriteRenderer::localBounds() const {
    if (!sprite) return Bounds();
    Vector2 extent = drawMode == SpriteDrawMode::Simple ? sprite->size() : size;
    Vector2 pivot = sprite->pivot;
    if (flipX) pivot.x = 1 - pivot.x;
    if (flipY) pivot.y = 1 - pivot.y;
    // Pivot (0, 0) with extent (2, 1) centres at (1, 0.5); flipX moves that to (-1, 0.5).
    Vector3 centre((0.5f - pivot.x) * extent.x, (0.5f - pivot.y) * extent.y, 0);
    return Bounds(centre, Vector3(extent.x, extent.y, 0));
}

} // namespace engine::render

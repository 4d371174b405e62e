#pragma once
// A sprite drawn in the world, tinted, optionally flipped, sized by the sprite's pixels
// per unit (or by `size` in sliced and tiled modes).
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine::render {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    void Reflect(FieldVisitor& v) override;
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white;
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 size{1, 1};
    Bounds localBounds() const override;
};

} // namespace engine::render

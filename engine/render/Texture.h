#pragma once
// Images as data: a texture's name and pixel size, and sprites cut from it. The
// window build uploads the pixels; headless code only needs the sizes and names.
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

#include <memory>
#include <string>

namespace engine::render {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;

    Texture() = default;
    Texture(std::string name_, int width_, int height_) : name(std::move(name_)), width(width_), height(height_) {}
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    // The sprite's area of the texture in pixels.
    Rect rect;
    // Normalised within rect.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Slice borders in pixels: left, bottom, right, top.
    Vector4 border;

    Sprite() = default;
    Sprite(std::string name_, Rect rect_, float pixelsPerUnit_ = 100.0f)
        : name(std::move(name_)), rect(rect_), pixelsPerUnit(pixelsPerUnit_) {}
    bool hasBorder() const { return border.x != 0 || border.y != 0 || border.z != 0 || border.w != 0; }
};

} // namespace engine::render

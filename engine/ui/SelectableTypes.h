#pragma once
// Value types of selectables: the colours of each state, the sprites of each state,
// the animation trigger names, and how navigation finds neighbours.
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {
class FieldVisitor;
}

namespace engine::ui {

class Selectable;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    // Multiplies the state colour (1..5).
    float colorMultiplier = 1.0f;
    // Seconds (real time) to fade between state colours.
    float fadeDuration = 0.1f;

    void Reflect(FieldVisitor& v);
    static ColorBlock defaultColorBlock() { return ColorBlock(); }
    friend bool operator==(const ColorBlock& a, const ColorBlock& b) {
        return a.normalColor == b.normalColor && a.highlightedColor == b.highlightedColor &&
               a.pressedColor == b.pressedColor && a.selectedColor == b.selectedColor &&
               a.disabledColor == b.disabledColor && a.colorMultiplier == b.colorMultiplier &&
               a.fadeDuration == b.fadeDuration;
    }
};

struct SpriteState {
    std::shared_ptr<render::Sprite> highlightedSprite;
    std::shared_ptr<render::Sprite> pressedSprite;
    std::shared_ptr<render::Sprite> selectedSprite;
    std::shared_ptr<render::Sprite> disabledSprite;
    void Reflect(FieldVisitor& v);
    friend bool operator==(const SpriteState&, const SpriteState&) = default;
};

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
    void Reflect(FieldVisitor& v);
    friend bool operator==(const AnimationTriggers&, const AnimationTriggers&) = default;
};

struct Navigation {
    // Horizontal and Vertical are bits; Automatic has both.
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    // With Horizontal or Vertical only: moving past the last one comes back at the first.
    bool wrapAround = false;
    // Explicit neighbours.
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;

    void Reflect(FieldVisitor& v);
    static Navigation defaultNavigation() { return Navigation(); }
    friend bool operator==(const Navigation& a, const Navigation& b) {
        return a.mode == b.mode && a.wrapAround == b.wrapAround && a.selectOnUp == b.selectOnUp &&
               a.selectOnDown == b.selectOnDown && a.selectOnLeft == b.selectOnLeft && a.selectOnRight == b.selectOnRight;
    }
};

} // namespace engine::ui

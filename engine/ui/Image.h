#pragma once
// A graphic showing a sprite (or a plain colour without one). Its natural size is
// the sprite's, in canvas units; sliced and tiled images need at least their borders.
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

#include <memory>

namespace engine::ui {

class Image : public Graphic, public ILayoutElement {
    ENGINE_COMPONENT(Image)
public:
    void Reflect(FieldVisitor& v) override;
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<render::Sprite> sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<render::Sprite> value);
    // Shown instead of `sprite` while set.
    std::shared_ptr<render::Sprite> overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
    void SetOverrideSprite(std::shared_ptr<render::Sprite> value);

    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float value);
    bool fillClockwise = true;
    int fillOrigin = 0;
    float pixelsPerUnitMultiplier = 1.0f;
    float alphaHitTestMinimumThreshold = 0.0f;
    bool maskable = true;

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    void SetNativeSize() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override;
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override;
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

private:
    std::shared_ptr<render::Sprite> sprite_;
    std::shared_ptr<render::Sprite> overrideSprite_;
    float fillAmount_ = 1.0f;
};

class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage)
public:
    void Reflect(FieldVisitor& v) override;
    std::shared_ptr<render::Texture> texture() const { return texture_; }
    void SetTexture(std::shared_ptr<render::Texture> value);
    // The part of the texture shown, in 0..1 texture coordinates.
    Rect uvRect() const { return uvRect_; }
    void SetUVRect(Rect value);
    void SetNativeSize() override;

private:
    std::shared_ptr<render::Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

} // namespace engine::ui

/*
 * Turns sprite and texture sizes into layout sizes and marks the graphic dirty when its content
 * changes. Setters return early on an equal value, then dirty everything, or only the vertices for
 * fill amount and UV rect. Sizes are read through overrideSprite(), so an override also decides
 * the layout, and Image divides them by pixelsPerUnit() to get canvas units.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Image::SetSprite(std::shared_ptr<render::Sprite> value) {
    if (sprite_ == value) return;
    sprite_ = std::move(value);
    SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<render::Sprite> value) {
    if (overrideSprite_ == value) return;
    overrideSprite_ = std::move(value);
    SetAllDirty();
}

void Image::SetFillAmount(float value) {
    // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing.
    value = Mathf::Clamp01(value);
    if (value == fillAmount_) return;
    fillAmount_ = value;
    SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
    // A sprite at 200 on a canvas with reference 100 gives 2, so 64 sprite pixels take 32 units. A
    // multiplier of zero or less counts as 1.
    float spritePpu = overrideSprite() ? overrideSprite()->pixelsPerUnit : 100.0f;
    float referencePpu = 100.0f;
    if (Canvas* c = canvas()) referencePpu = c->referencePixelsPerUnit;
    float multiplier = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
    return referencePpu > 0 ? spritePpu / referencePpu * multiplier : multiplier;
}

float Image::minWidth() const {
    auto s = overrideSprite();
    if (!s || (type != Type::Sliced && type != Type::Tiled)) return 0;
    return (s->border.x + s->border.z) / pixelsPerUnit();
}

float Image::minHeight() const {
    auto s = overrideSprite();
    if (!s || (type != Type::Sliced && type != Type::Tiled)) return 0;
    return (s->border.y + s->border.w) / pixelsPerUnit();
}

float Image::preferredWidth() const {
    auto s = overrideSprite();
    if (!s) return 0;
    // The middle of a sliced or tiled image can shrink away, so only the borders count.
    if (type == Type::Sliced || type == Type::Tiled) return minWidth();
    return s->rect.width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    auto s = overrideSprite();
    if (!s) return 0;
    if (type == Type::Sliced || type == Type::Tiled) return minHeight();
    return s->rect.height / pixelsPerUnit();
}

void Image::SetNativeSize() {
    auto s = overrideSprite();
    if (!s) return;
    RectTransform* rt = rectTransform();
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(s->rect.width, s->rect.height) / pixelsPerUnit());
    SetAllDirty();
}

void RawImage::SetTexture(std::shared_ptr<render::Texture> value) {
    if (texture_ == value) return;
    texture_ = std::move(value);
    SetAllDirty();
}

void RawImage::SetUVRect(Rect value) {
    if (uvRect_ == value) return;
    uvRect_ = value;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    if (!texture_) return;
    RectTransform* rt = rectTransform();
    rt->SetAnchorMax(rt->anchorMin());
    // Texture pixels count as units here; a 256 wide texture with a UV width of 0.5 becomes 128
    // wide.
    rt->SetSizeDelta(Vector2(texture_->width * uvRect_.width, texture_->height * uvRect_.height));
    SetAllDirty();
}

} // namespace engine::ui

#pragma once
// Clipping of pointer hits: graphics below a mask take hits only inside the mask's
// rect. RectMask2D clips to its rect; Mask clips to its graphic's rect and may hide
// that graphic.
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
    ENGINE_COMPONENT(RectMask2D)
public:
    void Reflect(FieldVisitor& v) override;
    // Shrinks the clip rect: left, bottom, right, top.
    Vector4 padding;
    bool IsRaycastLocationValid(Vector2 screenPoint, render::Camera* eventCamera) const override;
};

class Mask : public UIBehaviour, public ICanvasRaycastFilter {
    ENGINE_COMPONENT(Mask)
public:
    void Reflect(FieldVisitor& v) override;
    bool showMaskGraphic = true;
    bool MaskEnabled() const { return IsActive() && GetComponent<Graphic>() != nullptr; }
    bool IsRaycastLocationValid(Vector2 screenPoint, render::Camera* eventCamera) const override;
};

} // namespace engine::ui

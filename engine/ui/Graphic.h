#pragma once
// Something a canvas draws: a colour, a material, and whether it takes pointer hits.
// Drawing itself belongs to the window build; headless, a graphic is the data the
// event system and the controls work with.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>

namespace engine::ui {

class Canvas;
class CanvasRenderer;

// Components that can refuse a pointer hit on the graphics at or below them.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, render::Camera* eventCamera) const = 0;
};

class Graphic : public UIBehaviour {
public:
    void Reflect(FieldVisitor& v) override;
    Color color() const { return color_; }
    virtual void SetColor(Color value);
    bool raycastTarget() const { return raycastTarget_; }
    virtual void SetRaycastTarget(bool value) { raycastTarget_ = value; }
    // Shrinks (positive) or grows (negative) the hit area: left, bottom, right, top.
    Vector4 raycastPadding;

    // The material set, or the shared default one.
    std::shared_ptr<render::Material> material() const;
    void SetMaterial(std::shared_ptr<render::Material> value);
    // What is drawn: the material after the graphic's own changes.
    std::shared_ptr<render::Material> materialForRendering() const { return GetModifiedMaterial(material()); }
    static std::shared_ptr<render::Material> defaultGraphicMaterial();

    // The nearest enabled canvas; null when there is none.
    Canvas* canvas() const;
    CanvasRenderer* canvasRenderer() const;
    // Position in its root canvas's draw order (later is in front); -1 when not drawn.
    int depth() const;
    // The colour as drawn: colour times the renderer's tint, alpha also times the groups'.
    Color renderedColor() const;

    // Whether a pointer at this screen point may hit the graphic: it is active, and the
    // canvas groups and raycast filters at and above it allow it. The rect test is the
    // raycaster's.
    virtual bool Raycast(Vector2 screenPoint, render::Camera* eventCamera) const;

    // Fades the renderer's tint (not `color`).
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    virtual void SetAllDirty();
    // Asks for a layout rebuild: the graphic's preferred size may have changed.
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty() { ++verticesVersion_; }
    virtual void SetMaterialDirty() { ++materialVersion_; }
    int verticesVersion() const { return verticesVersion_; }
    int materialVersion() const { return materialVersion_; }
    // Sizes the rect to the graphic's natural size, when it has one.
    virtual void SetNativeSize() {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetVerticesDirty(); }
    void OnTransformParentChanged() override { SetAllDirty(); }
    // Subclasses that draw with a changed copy of the material (masks, effects) answer it here.
    virtual std::shared_ptr<render::Material> GetModifiedMaterial(std::shared_ptr<render::Material> base) const {
        return base;
    }

private:
    Color color_ = Color::white;
    bool raycastTarget_ = true;
    std::shared_ptr<render::Material> material_;
    int verticesVersion_ = 0;
    int materialVersion_ = 0;
};

} // namespace engine::ui

/*
 * Keeps a graphic's colour and material and works out how it appears: its draw order, its final
 * colour and whether a pointer may hit it. Changes go through the dirty methods, which raise a
 * version number or ask for a layout rebuild. The tint and its fades live on the CanvasRenderer of
 * the same game object, apart from the graphic's own colour, and the two meet only in
 * renderedColor.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::SetColor(Color value) {
    // Exact: a slow fade changes the colour by less than the vector tolerance per frame.
    if (color_.r == value.r && color_.g == value.g && color_.b == value.b && color_.a == value.a) return;
    color_ = value;
    SetVerticesDirty();
}

std::shared_ptr<render::Material> Graphic::defaultGraphicMaterial() {
    // One instance for the whole process, not per world: editing it changes every graphic that has
    // no material of its own.
    static const std::shared_ptr<render::Material> material = [] {
        auto m = std::make_shared<render::Material>("UI/Default");
        m->name = "Default UI Material";
        return m;
    }();
    return material;
}

std::shared_ptr<render::Material> Graphic::material() const { return material_ ? material_ : defaultGraphicMaterial(); }

void Graphic::SetMaterial(std::shared_ptr<render::Material> value) {
    // Compares pointers, so editing the current material in place does not mark anything dirty.
    // Null goes back to the default material.
    if (material_ == value) return;
    material_ = std::move(value);
    SetMaterialDirty();
}

Canvas* Graphic::canvas() const { return Canvas::FindFor(gameObject()); }

// Adds the renderer when it is missing, so this const call can change the game object.
CanvasRenderer* Graphic::canvasRenderer() const {
    if (auto* r = GetComponent<CanvasRenderer>()) return r;
    return gameObject()->AddComponent<CanvasRenderer>();
}

int Graphic::depth() const {
    if (!IsActive()) return -1;
    Canvas* c = canvas();
    if (!c) return -1;
    // Counts the active graphics that come earlier under the root canvas, so the third one answers
    // 2. The hierarchy is walked on every call.
    int index = 0;
    for (auto* g : c->rootCanvas()->GetComponentsInChildren<Graphic>(false)) {
        if (g == this) return index;
        if (g->IsActive()) ++index;
    }
    return -1;
}

Color Graphic::renderedColor() const {
    Color tint = canvasRenderer()->GetColor();
    Color c = color_ * tint;
    // With alpha 0.5, tint alpha 0.8 and a group alpha of 0.5 the result is 0.2.
    c.a *= CanvasGroup::InheritedAlpha(gameObject());
    return c;
}

bool Graphic::Raycast(Vector2 screenPoint, render::Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return false;
    // Set once a group ignores its parents: groups met later in the walk are skipped, but raycast
    // filters still count.
    bool ignoreGroups = false;
    for (const GameObject* go = gameObject(); go; go = go->parentObject()) {
        bool stopAfter = false;
        for (auto& owned : go->components()) {
            Component* comp = owned.get();
            // The walk ends only after the rest of this object's components have been asked, since
            // its own groups and filters still apply.
            if (auto* canvasHere = dynamic_cast<Canvas*>(comp); canvasHere && canvasHere->enabled() &&
                                                                canvasHere->overrideSorting)
                stopAfter = true;
            if (auto* group = dynamic_cast<CanvasGroup*>(comp)) {
                if (!group->enabled() || ignoreGroups) continue;
                if (!group->blocksRaycasts()) return false;
                if (group->ignoreParentGroups()) ignoreGroups = true;
                continue;
            }
            if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(comp)) {
                if (!comp->isActiveAndEnabled()) continue;
                if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
            }
        }
        if (stopAfter) break;
    }
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    CanvasRenderer* r = canvasRenderer();
    Color current = r->GetColor();
    // Already at the target: a fade still running is stopped, or it would carry the tint away
    // again.
    if (current == targetColor && current.a == targetColor.a) {
        r->StopFade();
        return;
    }
    auto mode = useRGB && useAlpha ? CanvasRenderer::FadeMode::All
                : useRGB          ? CanvasRenderer::FadeMode::RGB
                                  : CanvasRenderer::FadeMode::Alpha;
    r->StartFade(targetColor, duration, ignoreTimeScale, mode);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Takes red, green and blue from the current tint, so the comparison in CrossFadeColor depends
    // on alpha alone.
    Color target = canvasRenderer()->GetColor();
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale, true, false);
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    if (auto* rt = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Graphic::Awake() {
    RectTransform::Require(gameObject());
    canvasRenderer();
}

void Graphic::OnEnable() { SetAllDirty(); }

// Nothing is left to redraw, but the layout around the graphic may have counted its size.
void Graphic::OnDisable() { SetLayoutDirty(); }

} // namespace engine::ui

/*
 * Keeps the enabled canvases in a shared registry and fits each screen space root to its screen or
 * camera. Questions about mode, camera and scale go up the object tree through FindFor and
 * rootCanvas, so nested canvases get their root's answer. Setters, enabling and reparenting all
 * end in UpdateRootRect, which decides by itself whether there is anything to do.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

using render::Camera;
using render::Screen;

namespace {

struct CanvasRegistry {
    std::vector<Ref<Canvas>> enabled;
    // Raised before use, so the first canvas gets 1. It is not lowered when a canvas is disabled.
    int nextRegistration = 0;
    Event<> willRender;
};

CanvasRegistry& Registry() { return WorldStatic<CanvasRegistry>(); }

} // namespace

RenderMode Canvas::renderMode() const { return rootCanvas()->renderMode_; }

Camera* Canvas::worldCamera() const { return rootCanvas()->worldCamera_.Get(); }

const Canvas* Canvas::sortingCanvas() const { return overrideSorting || isRootCanvas() ? this : rootCanvas(); }

void Canvas::SetRenderMode(RenderMode value) {
    if (renderMode_ == value) return;
    renderMode_ = value;
    // Changing to WorldSpace leaves the last size and pose in place, as UpdateRootRect returns at
    // once for that mode.
    UpdateRootRect();
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = camera;
    UpdateRootRect();
}

void Canvas::SetPlaneDistance(float value) {
    planeDistance_ = value;
    UpdateRootRect();
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return rootCanvas()->scaleFactor_;
    return scaleFactor_;
}

void Canvas::SetScaleFactor(float value) {
    // Written as !(value > 0) so that NaN is refused too; value <= 0 would let it through.
    if (!(value > 0) || !std::isfinite(value) || value == scaleFactor_) return;
    scaleFactor_ = value;
    UpdateRootRect();
}

Canvas* Canvas::FindFor(const GameObject* go) {
    // Asked for every canvas of every frame: the remembered first-canvas lookup passes over
    // the ancestors without one, and no list is made of each ancestor's canvases.
    for (; go; go = go->parentObject()) {
        if (!go->GetComponent<Canvas>()) continue;
        // GetComponent may have found a disabled canvas, so every component is checked. If none is
        // enabled, the search goes on with the parent.
        for (const auto& component : go->components())
            if (auto* c = dynamic_cast<Canvas*>(component.get()); c && c->enabled() && c->IsAlive()) return c;
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    auto* parent = gameObject()->parentObject();
    return FindFor(parent) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Starting from the parent each time keeps a canvas from finding itself, so the loop climbs
    // and ends at the top-most enabled canvas.
    for (Canvas* c = FindFor(gameObject()->parentObject()); c; c = FindFor(c->gameObject()->parentObject())) root = c;
    return root;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    // A world canvas with a camera also takes this path; without a camera both modes fall back to
    // the screen.
    if (root->renderMode_ != RenderMode::ScreenSpaceOverlay)
        if (auto* cam = root->worldCamera_.Get()) return cam->pixelRect();
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

int Canvas::renderOrder() const {
    // An overlay root with registration 3 gives 1048576 + 3 = 1048579, ahead of a camera root with
    // registration 7, which gives 7.
    const Canvas* root = rootCanvas();
    // Overlay canvases draw after every camera.
    return root->registration_ + (root->renderMode_ == RenderMode::ScreenSpaceOverlay ? 1 << 20 : 0);
}

void Canvas::UpdateRootRect() {
    if (renderMode_ == RenderMode::WorldSpace || !IsAlive() || !enabled() || !isRootCanvas()) return;
    // Camera mode without a camera leaves this null and is laid out like an overlay.
    Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.Get() : nullptr;
    RectTransform* rt = rectTransform();
    Transform* t = transform();
    float sf = scaleFactor_;
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    Vector2 pixels;
    float worldScale = sf;
    if (cam) {
        Rect pr = cam->pixelRect();
        // An empty view would make the division by pr.height below meaningless, so the last layout
        // stays.
        if (pr.width <= 0 || pr.height <= 0) return;
        pixels = pr.size();
        float viewHeight = cam->orthographic
                               ? 2.0f * cam->orthographicSize
                               : 2.0f * planeDistance_ * std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
        // World units per canvas unit. A 60 degree view at distance 100 is about 115.5 high; over
        // 1080 pixels with sf 1 that gives about 0.107.
        worldScale = viewHeight * sf / pr.height;
        position = cam->transform()->position() + cam->transform()->forward() * planeDistance_;
        rotation = cam->transform()->rotation();
    } else {
        pixels = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        position = Vector3(pixels.x * 0.5f, pixels.y * 0.5f, 0);
    }
    rt->SetAnchorMin(Vector2::zero);
    rt->SetAnchorMax(Vector2::zero);
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // On a 1920x1080 overlay with sf 2 the size is 960x540 units, and the scale of 2 brings it
    // back to full pixels.
    rt->SetSizeDelta(pixels / sf);
    Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one;
    // Divides out the parent's scale so the canvas keeps its world size; an axis with parent scale
    // 0 is left undivided.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    Vector3 local(safeDiv(worldScale, parentScale.x), safeDiv(worldScale, parentScale.y), safeDiv(worldScale, parentScale.z));
    // Written only on a difference, so repeated updates leave an unchanged transform alone.
    if (!(t->localScale() == local)) t->SetLocalScale(local);
    if (!(t->rotation() == rotation)) t->SetRotation(rotation);
    if (!(t->position() == position)) t->SetPosition(position);
}

void Canvas::ForceUpdateCanvases() { UISystem::PerformCanvasUpdate(); }

Event<>& Canvas::willRenderCanvases() { return Registry().willRender; }

std::vector<Canvas*> Canvas::allCanvases() {
    // A separate list, so callers can loop over it while canvases register or leave.
    std::vector<Canvas*> out;
    for (auto& r : Registry().enabled)
        if (auto* c = r.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

void Canvas::UpdateRootCanvases() {
    // A world-space canvas keeps the pose it is given, so its place in the hierarchy is not asked.
    for (auto* c : allCanvases())
        if (c->renderMode_ != RenderMode::WorldSpace) c->UpdateRootRect();
}

void Canvas::Awake() { RectTransform::Require(gameObject()); }

void Canvas::OnEnable() {
    auto& reg = Registry();
    // Removes dead entries and any earlier one of this canvas, so it is listed once.
    std::erase_if(reg.enabled, [&](const Ref<Canvas>& r) { return !r || r.Get() == this; });
    reg.enabled.emplace_back(this);
    // Enabling again gives a higher number, which moves a root forward in renderOrder among roots
    // of its kind.
    registration_ = ++reg.nextRegistration;
    UISystem::Ensure();
    UpdateRootRect();
    SendCanvasHierarchyChanged(gameObject());
}

void Canvas::OnDisable() {
    std::erase_if(Registry().enabled, [&](const Ref<Canvas>& r) { return !r || r.Get() == this; });
    SendCanvasHierarchyChanged(gameObject());
}

void Canvas::OnTransformParentChanged() {
    // A new parent can turn a root into a nested canvas or back; only a root is resized here.
    UpdateRootRect();
    SendCanvasHierarchyChanged(gameObject());
}

} // namespace engine::ui

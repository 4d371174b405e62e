/*
 * Keeps a list of enabled raycasters and finds the graphics of a canvas under a pointer. Enabling
 * adds a raycaster to the list, disabling removes it, and allRaycasters hands out the active ones.
 * GraphicRaycaster::Raycast gathers candidates, sorts them front to back by draw order, then drops
 * those that face away or lie behind the ray's start, and appends the rest to the caller's list.
 * The priorities rank one raycaster against another.
 */
#include "engine/ui/BaseRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <unordered_map>

namespace engine::ui {

using render::Camera;

namespace {

struct RaycasterRegistry {
    std::vector<Ref<BaseRaycaster>> enabled;
};

RaycasterRegistry& Raycasters() { return WorldStatic<RaycasterRegistry>(); }

} // namespace

BaseRaycaster* BaseRaycaster::rootRaycaster() const {
    BaseRaycaster* root = const_cast<BaseRaycaster*>(this);
    for (GameObject* go = gameObject()->parentObject(); go; go = go->parentObject())
        if (auto* r = go->GetComponent<BaseRaycaster>()) root = r;
    return root;
}

std::vector<BaseRaycaster*> BaseRaycaster::allRaycasters() {
    std::vector<BaseRaycaster*> out;
    for (auto& r : Raycasters().enabled)
        if (auto* rc = r.Get(); rc && rc->IsActive()) out.push_back(rc);
    return out;
}

void BaseRaycaster::OnEnable() {
    auto& list = Raycasters().enabled;
    // Removing itself first keeps the entry unique if this runs twice, and dead references go at
    // the same time.
    std::erase_if(list, [&](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void BaseRaycaster::OnDisable() {
    std::erase_if(Raycasters().enabled, [&](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    if (!c) return nullptr;
    RenderMode mode = c->renderMode();
    // Without a camera, Raycast skips the viewport, far plane and distance checks.
    if (mode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* cam = c->worldCamera();
    if (mode == RenderMode::ScreenSpaceCamera) return cam;
    return cam ? cam : Camera::main();
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // Only overlays report their sorting order; other canvases get the base value INT_MIN, which
    // ranks them behind.
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) {
        return c->sortingCanvas()->sortingOrder;
    }
    return BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->renderMode() == RenderMode::ScreenSpaceOverlay) return c->rootCanvas()->renderOrder();
    return BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
    Canvas* c = canvas();
    if (!c) return;
    Camera* cam = eventCamera();
    Vector2 pos = eventData.position;
    if (cam) {
        Vector3 vp = cam->ScreenToViewportPoint(Vector3(pos.x, pos.y, 0));
        // Viewport coordinates run from 0 to 1 across the camera's view, so a pointer outside it,
        // at x = 1.2 for instance, hits nothing.
        if (vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1) return;
    }

    // Draw order of every active graphic of the root canvas.
    std::unordered_map<const Graphic*, int> depthOf;
    int next = 0;
    // Counts over the root canvas and not just this one, so depths from nested canvases can be
    // compared. Later graphics get higher numbers.
    for (auto* g : c->rootCanvas()->GetComponentsInChildren<Graphic>(false))
        if (g->IsActive()) depthOf[g] = next++;

    struct Hit {
        Graphic* graphic;
        int depth;
    };
    std::vector<Hit> hits;
    for (auto* g : c->GetComponentsInChildren<Graphic>(false)) {
        if (!g->IsActive() || g->canvas() != c || !g->raycastTarget() || g->canvasRenderer()->cull) continue;
        auto it = depthOf.find(g);
        if (it == depthOf.end()) continue;
        RectTransform* rt = g->rectTransform();
        if (!RectTransformUtility::RectangleContainsScreenPoint(rt, pos, cam, g->raycastPadding)) continue;
        if (cam && cam->WorldToScreenPoint(g->transform()->position()).z > cam->farClipPlane) continue;
        if (!g->Raycast(pos, cam)) continue;
        hits.push_back({g, it->second});
    }
    // Highest number first: graphics numbered 2, 7 and 4 come out as 7, 4, 2.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });

    Ray ray = RectTransformUtility::ScreenPointToRay(cam, pos);
    for (auto& hit : hits) {
        Transform* t = hit.graphic->transform();
        Vector3 forward = t->forward();
        if (ignoreReversedGraphics) {
            bool facing;
            if (!cam) {
                facing = Vector3::Dot(Vector3::forward, forward) > 0;
            } else {
                Vector3 nearOffset = cam->transform()->forward() * cam->nearClipPlane;
                // An edge-on graphic, with a product of exactly 0, still counts as facing here;
                // without a camera it does not.
                facing = Vector3::Dot(t->position() - cam->transform()->position() - nearOffset, forward) >= 0;
            }
            if (!facing) continue;
        }
        float distance = 0;
        if (cam && c->renderMode() != RenderMode::ScreenSpaceOverlay) {
            // Meets the ray with the graphic's plane: with forward (0, 0, 1), the graphic at z =
            // 10 and a ray from the origin along z, 10 / 1 gives 10. A zero denominator means the
            // ray runs parallel to the plane, and a negative distance lies behind its start.
            float denom = Vector3::Dot(forward, ray.direction);
            if (denom == 0) continue;
            distance = Vector3::Dot(forward, t->position() - ray.origin) / denom;
            if (distance < 0) continue;
        }
        RaycastResult r;
        r.gameObject = hit.graphic->gameObject();
        r.module = this;
        r.distance = distance;
        r.screenPosition = pos;
        // Position in the caller's list, counting whatever hits it already holds.
        r.index = static_cast<float>(resultAppendList.size());
        r.depth = hit.depth;
        r.sortingLayer = c->sortingCanvas()->sortingLayerID;
        r.sortingOrder = c->sortingCanvas()->sortingOrder;
        r.worldPosition = ray.origin + ray.direction * distance;
        r.worldNormal = -forward;
        resultAppendList.push_back(r);
    }
}

} // namespace engine::ui

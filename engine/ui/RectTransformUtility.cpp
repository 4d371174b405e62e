/*
 * Relates screen points to rects by casting a ray, meeting it with the rect's plane, converting
 * the hit to local space and comparing it with the rect's edges. Each step builds on the one
 * before, so a ray that misses the plane makes the later tests false as well. The bounds
 * calculation takes another path: it carries the world corners of the rects into the root's space
 * and encloses them.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine::ui {

Ray RectTransformUtility::ScreenPointToRay(const render::Camera* cam, Vector2 screenPoint) {
    if (cam) return cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::forward);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const render::Camera* cam, Vector3 worldPoint) {
    if (!cam) return {worldPoint.x, worldPoint.y};
    Vector3 s = cam->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const render::Camera* cam, Vector3& worldPoint) {
    // Cleared first, so the caller gets a defined value when the result is false.
    worldPoint = Vector3::zero;
    if (!rect) return false;
    Ray ray = ScreenPointToRay(cam, screenPoint);
    Vector3 normal = rect->transform()->rotation() * Vector3::back;
    Vector3 point = rect->transform()->position();
    float denom = Vector3::Dot(ray.direction, normal);
    // A ray almost parallel to the plane would divide by a value near zero.
    if (std::fabs(denom) < 1e-6f) return false;
    // The normal appears above and below the line, so its sign cancels out. Without a camera, an
    // unrotated rect at z 0 gives -100 / -1 = 100, the distance from the ray's start.
    float distance = Vector3::Dot(point - ray.origin, normal) / denom;
    if (distance < 0) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const render::Camera* cam, Vector2& localPoint) {
    localPoint = Vector2::zero;
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    Vector3 local = rect->transform()->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const render::Camera* cam, Vector4 offset) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    Rect r = rect->rect();
    // Opposite insets that together exceed the rect's size leave no point that passes.
    return local.x >= r.xMin() + offset.x && local.x <= r.xMax() - offset.z && local.y >= r.yMin() + offset.y &&
           local.y <= r.yMax() - offset.w;
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform* root, const Transform* child) {
    if (!root || !child) return Bounds();
    auto rects = child->gameObject()->GetComponentsInChildren<RectTransform>(false);
    if (rects.empty()) return Bounds();
    Matrix4x4 toRoot = root->worldToLocalMatrix();
    bool first = true;
    Vector3 lo, hi;
    for (auto* rt : rects)
        for (auto corner : rt->GetWorldCorners()) {
            Vector3 p = toRoot.MultiplyPoint3x4(corner);
            // The first corner seeds both limits; starting from zero would pull the root's origin
            // into the bounds.
            lo = first ? p : Vector3::Min(lo, p);
            hi = first ? p : Vector3::Max(hi, p);
            first = false;
        }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

} // namespace engine::ui

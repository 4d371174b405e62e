#pragma once
// Conversions between screen points and rect transforms. Without a camera (overlay
// canvases) screen pixels are world units and points are cast along +z from 100
// units in front of the screen plane; with a camera they are cast through it.
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/math/Ray.h"

namespace engine {
class Transform;
}

namespace engine::ui {

class RectTransform;

class RectTransformUtility {
public:
    static Ray ScreenPointToRay(const render::Camera* cam, Vector2 screenPoint);
    static Vector2 WorldToScreenPoint(const render::Camera* cam, Vector3 worldPoint);
    // The point where the screen point's ray meets the rect's plane; false when the ray
    // runs along the plane or meets it behind its start.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const render::Camera* cam, Vector3& worldPoint);
    // The same point in the rect's local space.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const render::Camera* cam, Vector2& localPoint);
    // Edges included. `offset` insets the rect: left, bottom, right, top.
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const render::Camera* cam = nullptr, Vector4 offset = {});
    // The bounds of every rect at and below `child`, in `root`'s local space.
    static Bounds CalculateRelativeRectTransformBounds(const Transform* root, const Transform* child);
    static Bounds CalculateRelativeRectTransformBounds(const Transform* trans) {
        return CalculateRelativeRectTransformBounds(trans, trans);
    }
};

} // namespace engine::ui

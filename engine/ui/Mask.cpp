/*
 * Decides whether a screen point may hit graphics under a mask by testing the point against the
 * mask's own rect; a mask that is not in effect lets the point through.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine::ui {

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, render::Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return true;
    // Positive padding narrows the area that takes hits, negative padding widens it.
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera, padding);
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, render::Camera* eventCamera) const {
    if (!MaskEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

} // namespace engine::ui

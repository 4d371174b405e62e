/*
 * Frees a UI rect from its layout by pinning its anchors to one point without moving or resizing
 * it.
 */
#include "game/frontend/ZoomRect.h"

#include "engine/core/Transform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"

namespace Orvane::Frontend {

void FreeRectFromLayout(engine::ui::RectTransform& rect, engine::ui::AspectRatioFitter* fitter) {
    if (fitter) {
        fitter->SetAspectMode(engine::ui::AspectRatioFitter::AspectMode::None);
        fitter->SetEnabled(false);
    }
    // Position, size and pivot are read before the anchors change, since a stretched rect takes
    // its size from them.
    const engine::Vector3 world = rect.transform()->position();
    const engine::Rect size = rect.rect();
    const engine::Vector2 pivot = rect.pivot();
    const engine::Vector2 mid = (rect.anchorMin() + rect.anchorMax()) * 0.5f;
    rect.SetAnchorMin(mid);
    rect.SetAnchorMax(mid);
    rect.SetPivot(pivot);
    rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, size.width);
    rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, size.height);
    // Comes last, because the new anchors and sizes can shift the rect.
    rect.transform()->SetPosition(world);
}

} // namespace Orvane::Frontend

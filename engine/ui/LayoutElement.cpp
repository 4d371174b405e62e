/*
 * Queues a layout rebuild for the element's rect; without an object or rect it does nothing.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void LayoutElement::SetDirty() {
    if (!gameObject()) return;
    if (auto* rt = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

} // namespace engine::ui

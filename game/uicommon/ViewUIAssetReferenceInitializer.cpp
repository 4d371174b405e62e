/*
 * Awake has each non-null listed view call SetupAssetReference; a view whose own Awake repeats
 * this logs nothing, since Register accepts the same view again.
 */
#include "game/uicommon/ViewUIAssetReferenceInitializer.h"

#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewUIController.h"

namespace Orvane::UICommon {

void ViewUIAssetReferenceInitializer::Reflect(engine::FieldVisitor& v) { v("viewUIControllers", viewUIControllers); }

void ViewUIAssetReferenceInitializer::Awake() {
    for (const auto& view : viewUIControllers)
        if (view) view->SetupAssetReference();
}

} // namespace Orvane::UICommon

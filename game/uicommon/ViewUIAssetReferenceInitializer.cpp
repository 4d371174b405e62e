/*
 * Has each listed view register with its handle in Awake, skipping empty entries; a view whose own
 * Awake runs later repeats the registration.
 */
#include "game/uicommon/ViewUIAssetReferenceInitializer.h"

#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewUIController.h"

namespace KestrumGames::UI::Common {

void ViewUIAssetReferenceInitializer::Reflect(engine::FieldVisitor& v) { v("viewUIControllers", viewUIControllers); }

void ViewUIAssetReferenceInitializer::Awake() {
    for (const auto& view : viewUIControllers)
        if (view) view->SetupAssetReference();
}

} // namespace KestrumGames::UI::Common

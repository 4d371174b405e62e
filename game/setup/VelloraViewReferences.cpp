/*
 * Waits for the services root to exist, then hands it callbacks that open this component's views
 * and tell whether the first-launch modal was dismissed. Update polls each frame until it has
 * bound once. The callbacks capture references by value and not this component, so they do not
 * rely on it staying alive.
 */
#include "game/setup/VelloraViewReferences.h"

#include "engine/core/FieldCodecs.h"
#include "game/frontend/VelloraIdFirstLaunchModalUiController.h"
#include "game/session/PlayerProgress.h"
#include "vellora/VLManager.h"

namespace Orvane::Setup {

using UICommon::ViewUIReferenceAsset;

void VelloraViewReferences::Reflect(engine::FieldVisitor& v) {
    v("viewRefVelloraFirstBoot", viewRefVelloraFirstBoot);
    v("viewRefOverlaySpinner", viewRefOverlaySpinner);
}

void VelloraViewReferences::Update() {
    if (bound_) return;
    auto* root = Vellora::Common::VLManager::Instance();
    if (!root) return;
    bound_ = true;
    // The assets are looked up at each use: a view registers with its reference when it awakes.
    if (auto firstBoot = viewRefVelloraFirstBoot)
        root->viewRefVelloraFirstBoot = [firstBoot, rootRef = engine::Ref<Vellora::Common::VLManager>(root)] {
            auto* asset = firstBoot.Get();
            if (!asset) return;
            // The entry point is read at push time, and set before Push so that it is in place
            // when the view opens.
            if (auto* live = rootRef.Get()) UI::VelloraIdFirstLaunchModalUiController::s_EntryPoint() = live->firstBootEntryPoint;
            asset->Push();
        };
    root->firstLaunchModalDismissed = [] {
        auto* progress = Session::PlayerProgressSystem::Instance();
        // Without a progress system the answer is false: not dismissed.
        return progress && progress->GetHasDismissedFirstVelloraIdModal();
    };
    if (auto spinner = viewRefOverlaySpinner)
        root->viewRefOverlaySpinner = [spinner](bool show) {
            auto* asset = spinner.Get();
            if (!asset) return;
            if (show) asset->Push();
            else asset->Pop();
        };
}

} // namespace Orvane::Setup

/*
 * Ties one header view to the views listed in GroupViews: Start registers this object with them,
 * and their show and hide notices then drive the header and the entry events.
 */
#include "game/uicommon/ViewHeaderUIController.h"

#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace Orvane::UICommon {

void ViewHeaderUIController::ViewEntry::Reflect(engine::FieldVisitor& v) { v("View", View); }

void ViewHeaderUIController::Reflect(engine::FieldVisitor& v) {
    v("HeaderView", HeaderView);
    v("GroupViews", GroupViews);
}

void ViewHeaderUIController::Start() {
    for (auto& entry : GroupViews)
        if (entry.View) entry.View->RegisterHeaderController(this);
}

void ViewHeaderUIController::NotifyShow(KestrumGames::UI::Common::ViewUIController* callingView, bool instant) {
    // An entry holds an asset, so the view behind it is compared; a view listed twice raises both
    // entries' events.
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->View() == callingView) entry.OnWillShow.Invoke();
    if (HeaderView) HeaderView->Show({}, instant);
}

void ViewHeaderUIController::NotifyDidShow(KestrumGames::UI::Common::ViewUIController* callingView) {
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->View() == callingView) entry.OnDidShow.Invoke();
}

void ViewHeaderUIController::NotifyHide(KestrumGames::UI::Common::ViewUIController*) {
    // The caller is tested like the rest, so a listed view must no longer count as showing or
    // shown when it calls, or the header stays.
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->IsShowingOrShown()) return;
    if (HeaderView) HeaderView->Hide();
}

} // namespace Orvane::UICommon

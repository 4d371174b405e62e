/*
 * Shows one header view on behalf of several views and raises per-view events, matching the
 * calling view against the handle in each entry. Start registers this controller with the views,
 * which then report when they show, finish an animated show or begin to hide.
 */
#include "game/uicommon/ViewHeaderUIController.h"

#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace KestrumGames::UI::Common {

void ViewHeaderUIController::ViewEntry::Reflect(engine::FieldVisitor& v) { v("View", View); }

void ViewHeaderUIController::Reflect(engine::FieldVisitor& v) {
    v("HeaderView", HeaderView);
    v("GroupViews", GroupViews);
}

void ViewHeaderUIController::Start() {
    for (auto& entry : GroupViews)
        if (entry.View) entry.View->RegisterHeaderController(this);
}

void ViewHeaderUIController::NotifyShow(ViewUIController* callingView, bool instant) {
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->View() == callingView) entry.OnWillShow.Invoke();
    // The header shows for whichever view calls, with the same instant setting, even if no entry
    // matched.
    if (HeaderView) HeaderView->Show({}, instant);
}

void ViewHeaderUIController::NotifyDidShow(ViewUIController* callingView) {
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->View() == callingView) entry.OnDidShow.Invoke();
}

// The hiding view clears its own flags before calling, so it does not count itself. When view A
// hides while B is already showing, the header stays up.
void ViewHeaderUIController::NotifyHide(ViewUIController*) {
    for (auto& entry : GroupViews)
        if (entry.View && entry.View->IsShowingOrShown()) return;
    if (HeaderView) HeaderView->Hide();
}

} // namespace KestrumGames::UI::Common

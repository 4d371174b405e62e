/*
 * Forwards calls on a handle asset to whichever view or group is registered with it. View() and
 * ViewGroup() are looked up anew on each call, so nothing is queued for a view that registers
 * later. Registration replaces the stored reference, while unregistering clears it only for the
 * object that holds it.
 */
#include "game/uicommon/ViewUIReferenceAsset.h"

#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewUIController.h"

namespace Orvane::UICommon {

void ViewUIReferenceAsset::Reflect(engine::FieldVisitor& v) { v("developerNotes", developerNotes); }

bool ViewUIReferenceAsset::IsShowing() const { return View() && View()->IsShowing; }
bool ViewUIReferenceAsset::IsShown() const { return View() && View()->IsShown; }
bool ViewUIReferenceAsset::IsShowingOrShown() const { return View() && View()->IsShowingOrShown(); }
// Not the negation of IsShowingOrShown: with no view registered both answer false.
bool ViewUIReferenceAsset::IsHiddenOrHiding() const { return View() && View()->IsHiddenOrHiding(); }

void ViewUIReferenceAsset::Show() {
    if (auto* view = View()) view->Show();
}
void ViewUIReferenceAsset::Hide() {
    if (auto* view = View()) view->Hide();
}
void ViewUIReferenceAsset::Push() {
    if (auto* view = View()) view->Push();
}
void ViewUIReferenceAsset::Pop() {
    if (auto* view = View()) view->Pop();
}
void ViewUIReferenceAsset::CompleteAnimating() {
    if (auto* view = View()) view->CompleteAnimating();
}
// A header passed in before the view has registered is not remembered, so the view must come
// first.
void ViewUIReferenceAsset::RegisterHeaderController(ViewHeaderUIController* header) {
    if (auto* view = View()) view->RegisterHeaderController(header);
}

// Registering the same view again logs nothing. `view` must not be null while another view is
// registered, because its name goes into the message.
void ViewUIReferenceAsset::Register(KestrumGames::UI::Common::ViewUIController* view) {
    if (auto* current = View(); current && current != view)
        engine::Debug::LogError("Multiple popups hooked up to ViewReferenceAsset. Current: " +
                                current->gameObject()->name() + " New: " + view->gameObject()->name());
    viewReference = view;
}

void ViewUIReferenceAsset::Unregister(KestrumGames::UI::Common::ViewUIController* view) {
    // The raw pointer is compared because this runs from the view's OnDestroy, when Get() may
    // already answer null. If A registers, then B, destroying A leaves B in place.
    if (viewReference.UncheckedPtr() == view) viewReference = nullptr;
}

void ViewGroupUIReferenceAsset::Reflect(engine::FieldVisitor& v) { v("developerNotes", developerNotes); }

bool ViewGroupUIReferenceAsset::HasViewShowing() const { return ViewGroup() && ViewGroup()->HasViewShowing(); }

void ViewGroupUIReferenceAsset::HideAllViews() {
    if (auto* group = ViewGroup()) group->HideAllViews();
}

void ViewGroupUIReferenceAsset::Register(ViewGroupUIController* viewGroup) {
    // Repeating a registration is a no-op; a different live group is logged and then replaced.
    if (ViewGroup() == viewGroup) return;
    if (auto* current = ViewGroup())
        engine::Debug::LogError("Multiple popups hooked up to ViewReferenceAsset. Current: " +
                                current->gameObject()->name() + " New: " + viewGroup->gameObject()->name());
    viewGroupReference = viewGroup;
}

void ViewGroupUIReferenceAsset::Unregister(ViewGroupUIController* viewGroup) {
    if (viewGroupReference.UncheckedPtr() == viewGroup) viewGroupReference = nullptr;
}

} // namespace Orvane::UICommon

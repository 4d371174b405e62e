/*
 * Screens form a stack through their previousScreen links, and one reference per world marks the
 * focused screen. FocusScreen pushes a screen; Back, BackOrClose and Close pop one and differ in
 * what happens to the screen below. Focus and Defocus do the visible work, and only Focus moves
 * the active reference, so code that defocuses must also settle which screen is active.
 */
#include "game/frontend/UIScreen.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"

namespace {
struct UIScreenStatics {
    engine::Ref<UIScreen> active;
};
UIScreenStatics& ScreenStatics() { return engine::WorldStatic<UIScreenStatics>(); }
} // namespace

void UIScreen::Reflect(engine::FieldVisitor& v) {
    v("isModal", isModal);
    v("initialSelected", initialSelected);
    v("onFocused", onFocused);
    v("onDefocused", onDefocused);
}

void UIScreen::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Focus", static_cast<void (UIScreen::*)()>(&UIScreen::Focus));
    m("Defocus", &UIScreen::Defocus);
    m("Back", &UIScreen::Back);
    m("BackOrClose", &UIScreen::BackOrClose);
    m("Close", &UIScreen::Close);
}

UIScreen* UIScreen::activeScreen() { return ScreenStatics().active.Get(); }
void UIScreen::SetActiveScreen(UIScreen* screen) { ScreenStatics().active = screen; }

engine::ui::CanvasGroup* UIScreen::Group() {
    if (!_group) _group = gameObject()->GetComponent<engine::ui::CanvasGroup>();
    return _group.Get();
}

void UIScreen::Awake() {
    if (!activeScreen()) Focus();
}

void UIScreen::OnDestroy() {
    if (activeScreen() != this) return;
    // While the scene unloads, going back would activate and focus a screen that may be going away
    // too, so only the reference is cleared.
    if (!gameObject()->scene().isLoaded()) {
        SetActiveScreen(nullptr);
        return;
    }
    engine::Debug::LogWarning("Active UIScreen " + gameObject()->name() + " is being destroyed", this);
    Back();
}

void UIScreen::Focus() {
    // Undoes the lock that FocusScreen puts on a screen beneath a modal.
    if (auto* group = Group()) group->SetInteractable(true);
    gameObject()->SetActive(true);
    SetActiveScreen(this);
    if (auto* selected = initialSelected.Get()) selected->Select();
    // Raised last, so listeners already see this screen as the active one.
    onFocused.Invoke();
}

void UIScreen::Defocus() {
    gameObject()->SetActive(false);
    onDefocused.Invoke();
}

void UIScreen::FocusScreen(UIScreen* screen) {
    if (!screen) return;
    // Avoids linking a screen to itself, which would make Back hide and reshow the same screen.
    if (screen == this) {
        Focus();
        return;
    }
    screen->previousScreen = this;
    screen->Focus();
    if (screen->isModal) {
        // The screen beneath a modal stays in sight but takes no input.
        if (auto* group = Group()) group->SetInteractable(false);
    } else {
        Defocus();
    }
}

void UIScreen::Back() {
    auto* previous = previousScreen.Get();
    // The bottom screen stays open here; BackOrClose would hide it as well.
    if (!previous) return;
    Defocus();
    previous->Focus();
    previousScreen = nullptr;
}

void UIScreen::BackOrClose() {
    Defocus();
    if (auto* previous = previousScreen.Get()) {
        previous->Focus();
        previousScreen = nullptr;
    } else {
        SetActiveScreen(nullptr);
    }
}

void UIScreen::Close() {
    // Defocused once: the previous screen keeps whatever state it has.
    Defocus();
    if (auto* previous = previousScreen.Get()) {
        SetActiveScreen(previous);
        previousScreen = nullptr;
    } else {
        SetActiveScreen(nullptr);
    }
}

void UIScreen::BackTo(UIScreen* screen) {
    if (!screen) return;
    // Jumps straight to the target: screens in between are not focused and keep their own links.
    screen->Focus();
    Defocus();
    previousScreen = nullptr;
}

void UIScreen::Focus(UIScreen* screen) {
    if (!screen) return;
    if (auto* active = activeScreen())
        active->FocusScreen(screen);
    else
        screen->Focus();
}

void UIScreen::BackToInitial() {
    while (auto* active = activeScreen()) {
        if (!active->previousScreen) break;
        // With A, B and C opened in turn, this focuses B, then A, and stops there because A has no
        // link.
        active->Back();
    }
}

void UIScreen::CloseAll() {
    while (auto* active = activeScreen()) active->BackOrClose();
}

void UIScreen::HideActive() {
    // Bypasses Defocus: no event is raised and the screen remains active, which is how ShowActive
    // finds it again.
    if (auto* active = activeScreen()) active->gameObject()->SetActive(false);
}

void UIScreen::ShowActive() {
    if (auto* active = activeScreen()) active->gameObject()->SetActive(true);
}

#pragma once
// A small screen stack beside the view framework: each screen is a UI object with a canvas
// group; one screen has the focus, each remembers the screen it was opened from, and a
// modal screen leaves the one beneath it visible but not interactable. The first screen to
// wake while none is active takes the focus. Works wherever it is placed in a scene.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class CanvasGroup;
class Selectable;
} // namespace engine::ui

class UIScreen : public engine::Behaviour {
    ENGINE_COMPONENT(UIScreen)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    bool isModal = false;
    engine::Ref<engine::ui::Selectable> initialSelected;
    engine::EventList<> onFocused, onDefocused;
    engine::Ref<UIScreen> previousScreen;
    engine::Ref<engine::ui::CanvasGroup> _group;

    // The cached canvas group, looked up again when the cache is empty or destroyed.
    engine::ui::CanvasGroup* Group();

    void Focus();
    void Defocus();
    void FocusScreen(UIScreen* screen);
    void Back();
    void BackOrClose();
    void Close();
    void BackTo(UIScreen* screen);

    // The screen that has the focus (per world), or null.
    static UIScreen* activeScreen();
    static void Focus(UIScreen* screen);
    static void BackToInitial();
    static void CloseAll();
    static void HideActive();
    static void ShowActive();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void SetActiveScreen(UIScreen* screen);
};

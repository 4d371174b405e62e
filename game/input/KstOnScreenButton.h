#pragma once
// A touch button: 1 while a finger holds it, 0 when released. The pressing finger is
// claimed through the input manager's finger locks and can be handed on to a drag field
// as well (then both hold a lock on it and each releases its own).
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/input/KstOnScreenControl.h"

#include <string>

namespace Orvane::Input {

class KstOnScreenDragField;

class KstOnScreenButton : public KstOnScreenControl {
    ENGINE_COMPONENT(KstOnScreenButton)
public:
    std::string internalControlPath;
    bool isInteractable = true;
    bool enableDragOverToPress = false;
    bool disableDragOffToRelease = false;
    bool allowPassthroughOnScreenDragField = false;
    engine::Ref<KstOnScreenDragField> onScreenDragField;
    engine::EventList<> onPressed, onReleased, onInteractableEnabled, onInteractableDisabled;

    void SetInteractable(bool shouldBeInteractable);
    void TryPressButtonWithFinger(engine::input::Finger* finger);
    void TryReleaseButton();
    void SetEnhancedTouchEnabled(bool enableEnhancedTouch);

    engine::input::Finger* CurrentFinger() const { return currentFinger; }
    bool IsEnhancedTouchEnabled() const { return isEnhancedTouchEnabled; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    std::string controlPathInternal() const override { return internalControlPath; }
    void SetControlPathInternal(std::string path) override { internalControlPath = std::move(path); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnFingerDown(engine::input::Finger* finger);
    void OnFingerMove(engine::input::Finger* finger);
    void OnFingerUp(engine::input::Finger* finger);

    engine::input::Finger* currentFinger = nullptr;
    bool isEnhancedTouchEnabled = false;
};

} // namespace Orvane::Input

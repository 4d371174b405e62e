/*
 * Routes the clicks of an engine button through one world-wide cooldown and raises the
 * controller's own click events for those that pass. Awake subscribes OnButtonClicked, which
 * reaches ClickImmediately only when TakeClick accepts the shared timestamp. OnDestroy removes the
 * same listener again.
 */
#include "game/uicommon/AnimatedButtonController.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"

namespace KestrumGames::UI::Common {

namespace {
struct ButtonCooldown {
    float lastPressTime = 0.0f;
};
} // namespace

float AnimatedButtonController::globalButtonLastPressTime() { return engine::WorldStatic<ButtonCooldown>().lastPressTime; }
void AnimatedButtonController::SetGlobalButtonLastPressTime(float value) {
    engine::WorldStatic<ButtonCooldown>().lastPressTime = value;
}
void AnimatedButtonController::ResetCooldown() { SetGlobalButtonLastPressTime(0.0f); }

void AnimatedButtonController::Reflect(engine::FieldVisitor& v) {
    AnimatedSelectableController::Reflect(v);
    v("AnalyticsName", AnalyticsName);
}

bool AnimatedButtonController::TakeClick(float& lastPressTime) {
    float now = engine::Time::unscaledTime();
    // A dropped click leaves the timestamp alone, so steady tapping cannot prolong the cooldown.
    // With the last accepted click at 5.00, one at 5.05 is dropped and one at 5.12 passes.
    if (now - lastPressTime <= kGlobalButtonCooldown) return false;
    lastPressTime = now;
    return true;
}

void AnimatedButtonController::PerformWithGlobalCooldown(const std::function<void()>& action) {
    // The cooldown is taken before action is tested, so an empty function still uses it up.
    if (TakeClick(engine::WorldStatic<ButtonCooldown>().lastPressTime) && action) action();
}

void AnimatedButtonController::PerformWithGlobalCooldown(engine::EventList<>* action) {
    // A null event returns before the cooldown is touched.
    if (!action) return;
    PerformWithGlobalCooldown([action] { action->Invoke(); });
}

void AnimatedButtonController::ClickImmediately() {
    OnClick.Invoke();
    OnClickOverride.Invoke();
}

void AnimatedButtonController::OnButtonClicked() {
    engine::Ref<AnimatedButtonController> self(this);
    PerformWithGlobalCooldown([self] {
        if (self) self->ClickImmediately();
    });
}

void AnimatedButtonController::Awake() {
    button = gameObject()->GetComponent<engine::ui::Button>();
    if (button) button->onClick.AddListener({this, &AnimatedButtonController::OnButtonClicked});
}

void AnimatedButtonController::OnDestroy() {
    if (button) button->onClick.RemoveListener({this, &AnimatedButtonController::OnButtonClicked});
}

} // namespace KestrumGames::UI::Common

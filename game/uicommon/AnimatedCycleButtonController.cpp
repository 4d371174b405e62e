/*
 * Steps a button through its cycleStates and pushes each newly applied state to labels, icons,
 * button colours, events and atoms. A click passes the cooldown, then HandleButtonActivation
 * raises the click events and works out the next index for SetCurrentStateIndex, where it is
 * checked and stored. The atoms are read in Awake; after that they are only written.
 */
#include "game/uicommon/AnimatedCycleButtonController.h"

#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "engine/base/WorldLocal.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/uicommon/AnimatedButtonController.h"

namespace KestrumGames::UI::Common {

namespace {
// WorldStatic finds its value by type, so this separate struct is what keeps the timestamp apart
// from the plain buttons'.
struct CycleCooldown {
    float lastPressTime = 0.0f;
};
} // namespace

float AnimatedCycleButtonController::globalButtonLastPressTime() {
    return engine::WorldStatic<CycleCooldown>().lastPressTime;
}
void AnimatedCycleButtonController::SetGlobalButtonLastPressTime(float value) {
    engine::WorldStatic<CycleCooldown>().lastPressTime = value;
}
void AnimatedCycleButtonController::ResetCooldown() { SetGlobalButtonLastPressTime(0.0f); }

void AnimatedCycleButtonController::CycleButtonState::Reflect(engine::FieldVisitor& v) {
    // Sprites are not authored fields here; icons are set by code.
    v("labelLocKey", labelLocKey);
    v("colors", colors);
}

void AnimatedCycleButtonController::Reflect(engine::FieldVisitor& v) {
    AnimatedSelectableController::Reflect(v);
    v("button", button);
    v("boolAtom", boolAtom);
    v("indexAtom", indexAtom);
    v("AnalyticsName", AnalyticsName);
    v("iconsToSet", iconsToSet);
    v("labelsToSet", labelsToSet);
    v("reverseCycleOrder", reverseCycleOrder);
    v("cycleStates", cycleStates);
}

void AnimatedCycleButtonController::PerformWithGlobalCooldown(const std::function<void()>& action) {
    if (AnimatedButtonController::TakeClick(engine::WorldStatic<CycleCooldown>().lastPressTime) && action) action();
}

void AnimatedCycleButtonController::OnButtonClicked() {
    engine::Ref<AnimatedCycleButtonController> self(this);
    PerformWithGlobalCooldown([self] {
        if (self) self->HandleButtonActivation();
    });
}

void AnimatedCycleButtonController::Awake() {
    if (!button) button = gameObject()->GetComponent<engine::ui::Button>();
    if (button) button->onClick.AddListener({this, &AnimatedCycleButtonController::OnButtonClicked});
    // With a true boolAtom and at least two states, this call also writes 1 to indexAtom, so the
    // next line finds nothing left to change. With a false one, state 0 stays and indexAtom
    // decides.
    if (boolAtom) SetCurrentStateIndex(boolAtom->Value() ? 1 : 0);
    if (indexAtom) SetCurrentStateIndex(indexAtom->Value());
}

void AnimatedCycleButtonController::OnDestroy() {
    if (button) button->onClick.RemoveListener({this, &AnimatedCycleButtonController::OnButtonClicked});
}

void AnimatedCycleButtonController::HandleButtonActivation() {
    OnClick.Invoke();
    OnClickOverride.Invoke();
    int count = static_cast<int>(cycleStates.size());
    // Without states the click events have still been raised; leaving here keeps the modulo below
    // from dividing by zero.
    if (count == 0) return;
    // With three states, going forward from 2 gives (2 + 1) % 3 = 0, and going in reverse from 0
    // gives 2.
    int next = reverseCycleOrder ? (currentStateIndex == 0 ? count - 1 : currentStateIndex - 1)
                                 : (currentStateIndex + 1) % count;
    SetCurrentStateIndex(next);
}

void AnimatedCycleButtonController::ClickImmediately() {
    if (isActiveAndEnabled()) HandleButtonActivation();
}

void AnimatedCycleButtonController::SetCurrentStateIndex(int value) {
    if (value == currentStateIndex) return;
    // The cast keeps the comparison signed. Against the unsigned size, -1 would count as a huge
    // index and be logged instead of reaching the throw below.
    if (value >= static_cast<int>(cycleStates.size())) {
        engine::Debug::LogError(engine::Format("Cycle button does not have {0} states!", value), this);
        return;
    }
    if (value < 0)
        throw engine::ArgumentOutOfRangeException("Index was out of range. Must be non-negative.", "index");
    const auto& state = cycleStates[static_cast<size_t>(value)];
    for (const auto& label : labelsToSet)
        if (label) label->SetText(Localization::LocalizationUtilities::TryGetTranslation(state.labelLocKey));
    for (const auto& icon : iconsToSet)
        if (icon) icon->SetSprite(state.icon);
    if (button) button->SetColors(state.colors);
    OnCycleStateBool.Invoke(value > 0);
    OnCycleStateInt.Invoke(value);
    if (boolAtom) boolAtom->SetValue(value != 0, true);
    if (indexAtom) indexAtom->SetValue(value, true);
    // Stored last, so listeners of the state events that read CurrentStateIndex still get the old
    // index; the new one is their argument.
    currentStateIndex = value;
}

} // namespace KestrumGames::UI::Common

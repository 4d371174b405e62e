#pragma once
// An animated button that steps through a list of labelled states on each click (with
// its own click cooldown, separate from the plain buttons') and can mirror its state
// into observable variables. A state is applied only when the index changes, so the
// authored look stays until then.
#include "engine/core/EventList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SelectableTypes.h"
#include "engine/ui/TextComponent.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/uicommon/AnimatedSelectableController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestrumGames::UI::Common {

class AnimatedCycleButtonController : public AnimatedSelectableController {
    ENGINE_COMPONENT(AnimatedCycleButtonController)
public:
    static constexpr float kGlobalButtonCooldown = 0.1f;
    struct CycleButtonState {
        std::shared_ptr<engine::render::Sprite> icon;
        std::string labelLocKey;
        engine::ui::ColorBlock colors;
        void Reflect(engine::FieldVisitor& v);
    };
    void Reflect(engine::FieldVisitor& v) override;

    static float globalButtonLastPressTime();
    static void SetGlobalButtonLastPressTime(float value);
    static void ResetCooldown();
    static void PerformWithGlobalCooldown(const std::function<void()>& action);

    int CurrentStateIndex() const { return currentStateIndex; }
    // Applies the state and raises the state events; an index past the states logs an
    // error and changes nothing, a negative one raises ArgumentOutOfRangeException.
    void SetCurrentStateIndex(int value);
    bool CurrentStateBool() const { return currentStateIndex > 0; }
    void SetCycleStateIndex(int newStateIndex) { SetCurrentStateIndex(newStateIndex); }
    void SetCycleStateBool(bool newState) { SetCurrentStateIndex(newState ? 1 : 0); }
    // The click events (listeners see the old index), then the next state.
    void HandleButtonActivation();
    // HandleButtonActivation without cooldown, only while active and enabled.
    void ClickImmediately();

    engine::Ref<engine::ui::Button> button;
    engine::EventList<> OnClick, OnClickOverride;
    engine::EventList<bool> OnCycleStateBool;
    engine::EventList<int> OnCycleStateInt;
    engine::Ref<Atoms::BoolAtomVariable> boolAtom;
    engine::Ref<Atoms::IntAtomVariable> indexAtom;
    std::string AnalyticsName;
    std::vector<engine::Ref<engine::ui::Image>> iconsToSet;
    std::vector<engine::Ref<engine::ui::TextComponent>> labelsToSet;
    bool reverseCycleOrder = false;
    std::vector<CycleButtonState> cycleStates;
    int currentStateIndex = 0;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnButtonClicked();
};

} // namespace KestrumGames::UI::Common

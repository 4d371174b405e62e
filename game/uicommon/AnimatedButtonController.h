#pragma once
// An animated button whose clicks pass through a cooldown shared by every animated
// button of the world: a click within 0.1 s of unscaled time after the last accepted one
// is dropped (not deferred). The timestamp is reset before the first scene loads, so
// clicks in the first 0.1 s are dropped too.
#include "engine/core/EventList.h"
#include "engine/ui/Button.h"
#include "game/uicommon/AnimatedSelectableController.h"

#include <functional>
#include <string>

namespace KestrumGames::UI::Common {

class AnimatedButtonController : public AnimatedSelectableController {
    ENGINE_COMPONENT(AnimatedButtonController)
public:
    static constexpr float kGlobalButtonCooldown = 0.1f;
    void Reflect(engine::FieldVisitor& v) override;

    static float globalButtonLastPressTime();
    static void SetGlobalButtonLastPressTime(float value);
    // Start-up hook: forgets the last accepted click.
    static void ResetCooldown();

    static void PerformWithGlobalCooldown(const std::function<void()>& action);
    static void PerformWithGlobalCooldown(engine::EventList<>* action);
    // The cooldown test of one class's timestamp: true (and the timestamp moved to now)
    // when more than kGlobalButtonCooldown of unscaled time has passed since it.
    static bool TakeClick(float& lastPressTime);
    // Both click events, with no cooldown and no interactable test.
    void ClickImmediately();

    engine::EventList<> OnClick, OnClickOverride;
    engine::Ref<engine::ui::Button> button;
    std::string AnalyticsName;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnButtonClicked();
};

} // namespace KestrumGames::UI::Common

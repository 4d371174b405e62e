/*
 * Sends pointer events to a UI button whose transition mode is Animation and checks both results:
 * the trigger set on the animator of the same object and the trigger name raised as an event.
 * Events change the button's state at once, but the animator reacts only when a frame runs, so
 * several changes can fall between two frames.
 */
#include "AnimationFixture.h"

#include "engine/render/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using namespace engine::render;

namespace {

class SelectableAnimatorTest : public anim_tests::AnimationFixture {};

TEST_F(SelectableAnimatorTest, TheAnimationTransitionDrivesTheAnimatorAndStillRaisesTheTriggerName) {
    // The transitions have no duration, so one frame after a trigger the current state names the
    // trigger that was taken. Selected and Disabled have no parameter here on purpose; the last
    // check depends on it.
    WriteAsset("anim/Button.controller.json", "engine::render::AnimatorController", R"({
      "parameters": [{"name": "Normal", "type": "Trigger"}, {"name": "Highlighted", "type": "Trigger"},
                     {"name": "Pressed", "type": "Trigger"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "Normal", "states": [
        {"name": "Normal"}, {"name": "Highlighted"}, {"name": "Pressed"}],
        "anyStateTransitions": [
          {"destination": "Normal", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Normal"}]},
          {"destination": "Highlighted", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Highlighted"}]},
          {"destination": "Pressed", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Pressed"}]}]}}]})");
    auto* rect = ui::RectTransform::Create("Play");
    auto* animator = rect->gameObject()->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(AssetDatabase::Load<AnimatorController>("anim/Button.controller.json"));
    auto* button = rect->gameObject()->AddComponent<ui::Button>();
    button->SetTransition(ui::Selectable::Transition::Animation);
    std::vector<std::string> raised;
    button->animationTriggered.Add(engine::Unowned([&](const std::string& t) { raised.push_back(t); }));

    ui::PointerEventData data(nullptr);
    button->OnPointerEnter(data);
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Highlighted"));
    // Three changes without a frame between them: Pressed, Highlighted again on release, then
    // Normal on exit. Each one has to withdraw the trigger set before it, or the next frame could
    // take a stale one.
    button->OnPointerDown(data);
    button->OnPointerUp(data);
    button->OnPointerExit(data);
    EXPECT_FALSE(animator->GetTrigger(Animator::StringToHash("Pressed"))) << "only the latest state's trigger is pending";
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Normal"));
    // Names may have been raised before the pointer came in, so only the last four are compared;
    // this check also keeps end() - 4 inside the vector.
    ASSERT_GE(raised.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(raised.end() - 4, raised.end()),
              (std::vector<std::string>{"Highlighted", "Pressed", "Highlighted", "Normal"}));
    EXPECT_FALSE(log.Contains(LogType::Warning, "no parameter")) << "the missing Selected and Disabled triggers are skipped";
}

} // namespace

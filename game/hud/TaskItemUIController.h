#pragma once
// One row of the HUD's task list: the location line and icon of a task, its title, its
// progress or the count left of a stackable kind, its timer, and the animations with which it
// grows into the list and shrinks out of it. A row shows one task or several of one
// configuration; it watches them in the scheduler's list every frame, raises its events when
// they succeed or fail, then hides and destroys itself. Placeholders are rows without tasks.
// A row never waits on an animation that is missing or never ends.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
struct Sprite;
}
namespace engine::ui {
class CanvasGroup;
class Image;
class TextComponent;
} // namespace engine::ui
namespace KestrumGames::UI::Common {
class UIAnimationAsset;
class ViewUIController;
} // namespace KestrumGames::UI::Common
namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core
namespace Orvane::Hud {
class TaskListUIController;
}
class BaseTaskSO;

namespace Vellora::Gameplay {

// A task icon shown as another sprite, on another background colour.
class MapTaskColorIconUIReplacementSO : public engine::Asset {
    ENGINE_ASSET(MapTaskColorIconUIReplacementSO)
public:
    std::shared_ptr<engine::render::Sprite> originalSprite, replacementSprite;
    engine::Color replacementColor{1, 1, 1, 1}, replacementBackgroundColor{1, 1, 1, 1};
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Vellora::Gameplay

class TaskItemUIController : public engine::Behaviour {
    ENGINE_COMPONENT(TaskItemUIController)
public:
    bool IsEmergent = false;
    engine::Ref<engine::ui::TextComponent> taskHeaderLabel;
    engine::Ref<engine::ui::Image> taskHeaderIconImage, taskIconBackground, taskBackground;
    std::vector<engine::Ref<Vellora::Gameplay::MapTaskColorIconUIReplacementSO>> mapForTaskIcons;
    engine::Ref<engine::ui::TextComponent> taskDescriptionLabel;
    engine::Ref<engine::ui::CanvasGroup> hideableCanvasGroup;
    engine::Ref<engine::ui::TextComponent> timeRemainingTextLabel;
    engine::Ref<engine::GameObject> timeRemainingParent;
    engine::Ref<engine::ui::TextComponent> extraDetailNumberTextLabel;
    engine::Ref<engine::GameObject> extraDetailNumberParent;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> newTaskTooltip;
    float secondsBeforeHidingNewTaskToolTip = 0;
    engine::Ref<KestrumGames::UI::Common::UIAnimationAsset> showAnimation, hideAnimation;
    float secondsToWaitBeforeHide = 0;
    engine::EventList<> onTaskCompleted, onTaskSucceeded, onTaskFailed, onTaskSucceededAndInTaskMode,
        onTaskFailedAndInTaskMode;
    engine::Color colorEmergencyFixable{1, 1, 1, 1}, colorEmergencyYouEndure{1, 1, 1, 1};

    // Set by the task list.
    engine::Ref<BaseTaskSO> TaskSo;
    std::vector<std::uint16_t> TaskIds;
    engine::Ref<TaskItemUIController> AnimationTargetItem;
    engine::Vector3 InitialAnimationPosition;
    bool SkippingHeightAnimation = false;
    bool SkipNewTaskTooltip = false;
    engine::Ref<Orvane::Hud::TaskListUIController> ListController;

    bool IsTaskItemComplete() const { return isTaskItemComplete; }
    void SetIsTaskItemComplete(bool value) { isTaskItemComplete = value; }
    bool IsHideStarted() const { return isHideStarted; }
    void SetIsHideStarted(bool value) { isHideStarted = value; }
    int AggregateProgressNumerator() const { return aggregateProgressNumerator; }
    int AggregateProgressDenominator() const { return aggregateProgressDenominator; }

    // A repeated id, or a task of another configuration (warned), is refused.
    void AddTask(std::uint16_t taskId, BaseTaskSO* taskSo);
    void StartShowAnimation();
    // The hide routine; the caller runs it. It destroys the row at its end.
    engine::Routine HideAndSelfDestroy();
    void SetTextAndIconAlphas(float alpha);
    void OnInteractableModeEnterOrExit(Orvane::Core::IInteractable* enteredInteractable);
    // A copy of the row under the list controller's parent, where the row is and as large as
    // it looks, with the same list controller: it plays an animation freely while the row
    // itself opens or closes its slot.
    TaskItemUIController* MakeAnimationCopy(float alpha);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine CoStartShowAnimation();
    void SetYScale(float y);
    void RebuildLayout();
    void ShowDescription();
    void HideTimer();
    void UpdateSingle();
    void UpdateStacked();
    void UpdateTitleAndTimer();
    float Ease(float t) const;

    bool callbacksRegistered = false;
    bool playerIsInTaskMode = false;
    engine::Ref<engine::Object> subscribedTo;
    std::string taskHeaderName, taskDescription;
    std::shared_ptr<engine::render::Sprite> taskHeaderIcon;
    engine::Color taskIconBackgroundColor{1, 1, 1, 1};
    int aggregateProgressNumerator = 0;
    int aggregateProgressDenominator = 0;
    bool isTaskItemComplete = false;
    bool isHideStarted = false;
    engine::Coroutine hideRoutine, showRoutine;
};

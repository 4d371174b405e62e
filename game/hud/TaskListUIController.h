#pragma once
// The HUD's task list: the local player's mission tasks (upper list) and the urgent things
// that concern the player (lower list), rebuilt from the scheduler's networked list when it
// changes. A new task first shows in a panel in the middle of the screen and then flies into
// its place; while the player uses a station new rows are inserted in place at once. Tasks of
// a stackable kind share one row; an empty list shows a placeholder row. The panel's animator
// releases the flight, and one that is missing or never ends holds it only for a short while.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {
class Animator;
}
namespace engine::ui {
class TextComponent;
}
namespace KestrumGames::UI::Common {
class UIAnimationPlayer;
}
namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core
class BaseTaskSO;
class TaskItemUIController;
struct TaskProgress;

namespace Orvane::Hud {

class TaskListUIController : public engine::Behaviour {
    ENGINE_COMPONENT(TaskListUIController)
public:
    // How long the new-task panel holds the flight when its animator never reaches its end.
    static constexpr float kNewTaskPanelTimeoutSeconds = 2.5f;

    engine::Ref<KestrumGames::UI::Common::UIAnimationPlayer> emergencyTasksAnimatorPlayer;
    engine::Ref<engine::Transform> MissionTaskListRoot, UrgentTaskListRoot;
    engine::Ref<TaskItemUIController> TaskPrefab, UrgentTaskPrefab;
    engine::Ref<engine::GameObject> missionTaskNonZeroSeparator, urgentTaskNonZeroSeparator;
    engine::Ref<TaskItemUIController> MissionTasksEmptyPrefab, MissionTasksCountdownPrefab, MissionTasksStalledPrefab,
        UrgentEmptyTaskPrefab;
    engine::Ref<engine::ui::TextComponent> timeRemainingYourTasksTextLabel;
    float thresholdTimerRed = 10;
    engine::Color colorTimerRegular{1, 1, 1, 1}, colorTimerRed{1, 0, 0, 1};
    engine::Ref<engine::Transform> newTasksListParentGameobject, newTasksListRoot;
    engine::Ref<engine::render::Animator> newTasksNotificationAnimator;
    std::string finalAnimStateName;
    float newTaskTranslationAnimSeconds = 0.5f;
    engine::AnimationCurve newTaskTranslationAnimEasingCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float newTaskTranslationAnimYOffsetCurveMultiplier = 0;
    engine::AnimationCurve newTaskTranslationAnimYOffsetCurve = engine::AnimationCurve::Linear(0, 0, 1, 0);
    engine::AnimationCurve preexistingStackableItemFadeCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);

    const engine::AnimationCurve& NewTaskTranslationAnimEasingCurve() const { return newTaskTranslationAnimEasingCurve; }

    void OnTasksChanged() { isTaskAuditPending = true; }
    void OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable);

    // For tests and the HUD's checks: the rows as the list keeps them.
    const std::vector<engine::Ref<TaskItemUIController>>& ShownMissionTaskItems() const { return shownMissionTaskItems; }
    const std::vector<engine::Ref<TaskItemUIController>>& ShownUrgentTaskItems() const { return shownUrgentTaskItems; }
    TaskItemUIController* MissionTasksEmptyUiItem() const { return missionTasksEmptyUiItem.Get(); }
    TaskItemUIController* UrgentTasksEmptyUiItem() const { return urgentTasksEmptyUiItem.Get(); }
    bool IsNewTaskAnimationRunning() const { return watchNewTaskAnimationCoroutine.IsRunning(); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    using Rows = std::vector<engine::Ref<TaskItemUIController>>;

    void TryRegisterCallbacks();
    void TryListenToHands();
    void UnregisterCallbacks();
    void AuditTasks();
    void UpdateTimerLabel();
    // Adds one task to its list (mission or urgent); false when its configuration is missing.
    void AddRowFor(std::uint16_t taskId, BaseTaskSO* config, bool urgent);
    TaskItemUIController* InstantiateNewTaskItem(engine::Transform* listRoot, TaskItemUIController* itemTemplate,
        Rows& list, std::uint16_t taskId, BaseTaskSO* taskSo, float textAndIconAlpha, float initialYScale);
    TaskItemUIController* MakePlaceholder(TaskItemUIController* itemTemplate, engine::Transform* listRoot);
    void HideAndDestroy(TaskItemUIController* item);
    void ReplaceMissionPlaceholder();
    engine::Routine CoAwaitNewTaskAnimationCompleted();
    engine::Routine CoAnimateTasksToCorner();
    bool IsRelevant(const ::TaskProgress& task) const;

    bool callbacksRegistered = false;
    bool playerIsInTaskMode = false;
    engine::Ref<engine::Object> taskSource, handsSource;
    Rows pendingMissionTaskItems, pendingUrgentTaskItems;
    Rows shownMissionTaskItems, shownUrgentTaskItems;
    Rows preexistingStackableItemsPendingUpdate;
    engine::Ref<TaskItemUIController> missionTasksEmptyUiItem, urgentTasksEmptyUiItem;
    bool isShipStalled = false;
    bool currentEmptyMissionItemIsForShipStalled = false;
    bool isTaskAuditPending = false;
    engine::Coroutine watchNewTaskAnimationCoroutine;
};

} // namespace Orvane::Hud

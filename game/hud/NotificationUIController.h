#pragma once
// The single banner in the middle of the HUD: what matters most right now (the local player
// or another is down, an emergency, an emergent task, a major repair). One notification shows
// at a time for `Duration`, then a pause of `NextDelay`; a waiting one of higher priority
// replaces the one on screen at once, equal priorities never interrupt. Four looks, each with
// a label and show/hide events for its animations. During the landing countdown it shows
// nothing and drops what is queued.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"
#include "game/core/HudFeeds.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

class BaseTaskSO;

namespace Orvane::Hud {

class LandingUIController;

class NotificationUIController : public Utils::Singleton<NotificationUIController>, public Core::ICentreNotificationFeed {
    ENGINE_COMPONENT(NotificationUIController)
public:
    enum class NotificationPriority : std::int32_t { None = 0, Alert = 1, Warning = 2, Emergency = 3, PlayerDown = 4 };

    struct NotificationInfo {
        engine::Ref<BaseTaskSO> Task;
        std::string Text;
        NotificationPriority Priority = NotificationPriority::None;
        bool IsValid = false;
    };

    // ---- authored
    engine::Ref<Hud::LandingUIController> LandingUIController;
    engine::Ref<engine::ui::TextComponent> PlayerDownText, EmergencyText, WarningText, AlertText;
    float Duration = 5;
    float NextDelay = 0.5f;
    engine::EventList<> OnShowPlayerDown, OnHidePlayerDown, OnShowEmergency, OnHideEmergency, OnShowWarning,
        OnHideWarning, OnShowAlert, OnHideAlert, OnNewTasksAvailable;

    // ---- runtime
    bool isTaskAuditPending = false;
    std::vector<std::uint16_t> taskCache;
    std::vector<NotificationInfo> notificationQueue;
    NotificationInfo currentNotification;
    float currentTime = 0;
    bool isDelay = false;
    bool listenersInitialized = false;

    bool IsPersistentSingleton() const override { return false; }

    // Nothing while no controller exists; the queue stays sorted by descending priority.
    static void QueueNotification(NotificationInfo notificationInfo);
    static int CompareNotificationPriority(const NotificationInfo& a, const NotificationInfo& b);
    void HideAll();
    // Raises ArgumentOutOfRangeException for a priority outside the list.
    void ShowNotification(NotificationInfo notificationInfo);
    void OnTasksChanged();
    static NotificationInfo GetNotificationInfoForTask(BaseTaskSO* taskConfig);
    void QueuePlayerDownNotification(std::string text) override;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAwake() override { SetCurrent(this); }
    void OnOnDestroy() override { ClearCurrent(this); }
    void Start() override { subscribe(); }
    void OnEnable() override { subscribe(); }
    void OnDisable() override;
    void Update() override;

private:
    void subscribe();
    void auditTasks();
    void QueueTaskNotification(BaseTaskSO* taskConfig);
    void sortQueue();
    void showLook(int look, const std::string& text);
};

} // namespace Orvane::Hud

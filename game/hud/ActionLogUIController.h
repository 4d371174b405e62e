#pragma once
// The action log at the side of the HUD: short entries that slide in at the bottom, push the
// older ones up, stay a while and fade out, many with a line of the ship computer. Entries
// come from the log's own look at the task list each frame (a task introduced when it turns
// active, its failure once) and from the entry point of the areas below (downs, revives,
// landing, help requests). They are queued and added one at a time.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/audio/VocalizationSo.h"
#include "game/core/HudFeeds.h"
#include "game/utilities/Singleton.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class BaseTaskSO;
class TaskProgress;

namespace Orvane::Hud {

// One entry's template: its label.
class ActionLogEntryUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ActionLogEntryUIController)
public:
    engine::Ref<engine::ui::TextComponent> textComponent;
    // The message is built from templates with names as arguments; it is shown as plain text,
    // so markup in a nickname changes nothing.
    void SetText(const std::string& text);
    void Reflect(engine::FieldVisitor& v) override;
};

class ActionLogUIController : public Utils::Singleton<ActionLogUIController>, public Core::IActionLogFeed {
    ENGINE_COMPONENT(ActionLogUIController)
public:
    using ActionLogType = Core::ActionLogType;
    static constexpr int kTypeCount = 18;

    struct LogEntryData {
        ActionLogType logType = ActionLogType::None;
        std::optional<std::string> typeStringInfo;
        engine::Ref<BaseTaskSO> taskConfig;
    };
    struct LogEntryInfo {
        engine::Ref<ActionLogEntryUIController> controller;
        engine::Ref<engine::ui::RectTransform> rectTransform;
        engine::Coroutine lifetimeCoroutine;
        int targetIndex = 0;
    };

    // ---- authored: one template per type (None has none), in the type order.
    std::array<engine::Ref<ActionLogEntryUIController>, kTypeCount> templates;
    engine::Ref<engine::Transform> logContainer;
    float addEntryAdditionalDelay = 0.25f;
    float slideInDuration = 0.5f;
    float entryLifetime = 10;
    float fadeOutDuration = 1;
    float entryHeightBuffer = 5;
    engine::Ref<Orvane::Audio::VocalizationEmitter> shipComputerVoice;
    engine::Ref<Orvane::Audio::VocalizationSo> anomalyDetectedVocalization, monkeyDownVocalization,
        warningVocalization, newTasksAvailableVocalization, approachingDestinationVocalization;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;

    // ---- runtime
    std::vector<LogEntryInfo> activeEntries;
    std::deque<LogEntryData> entryQueue;
    bool isProcessingQueue = false;
    std::vector<std::uint16_t> newTaskCache, finishedTaskCache;

    bool IsPersistentSingleton() const override { return false; }

    // Queues a direct entry; nothing while no log exists or for None.
    static void AddLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo);
    void ClearAllEntries();
    void QueueLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo) override;

    // The message an entry shows.
    static std::string MessageOf(ActionLogType logType, const std::optional<std::string>& typeStringInfo,
                                 const BaseTaskSO* taskConfig);
    // "Someone", "A", "A and B", "A, B and C": the assigned players whose avatars exist.
    static std::string PlayerNamesText(const TaskProgress& task);
    // The template field of a type (its authored name) and its ship-computer line; none for None.
    static const char* TemplateFieldName(ActionLogType logType);
    Orvane::Audio::VocalizationSo* VocalizationOf(ActionLogType logType) const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAwake() override { SetCurrent(this); }
    void OnOnDestroy() override { ClearCurrent(this); }
    void Update() override;

private:
    void queueEntry(ActionLogType logType, std::optional<std::string> typeStringInfo, BaseTaskSO* taskConfig);
    void auditTasks();
    engine::Routine processQueue();
    engine::Routine addEntry(LogEntryData data);
    engine::Routine slideIn();
    engine::Routine lifetime(engine::Ref<ActionLogEntryUIController> entry);
};

} // namespace Orvane::Hud

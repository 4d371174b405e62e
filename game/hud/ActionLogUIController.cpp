/*
 * Turns task changes and direct requests into HUD messages that are shown strictly one after
 * another. Both sources meet in queueEntry, and Update starts a processQueue coroutine whenever an
 * entry waits and none is being added. addEntry then speaks the line, builds the entry from its
 * template, waits for slideIn to move the whole stack, and hands the entry to a lifetime coroutine
 * that fades and destroys it. Several lifetimes can run beside one slideIn, and they share
 * activeEntries, so positions in that vector must not be carried over a co_yield.
 */
#include "game/hud/ActionLogUIController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/math/Mathf.h"
#include "engine/ui/LayoutRebuilder.h"
#include "game/session/PlayerNetworkData.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskProgress.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/uicommon/UIUtils.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Hud {

namespace {

// Indexed by the numeric value of ActionLogType, as is the templates array, so a new type needs
// its name at the matching position and kTypeCount raised. A name left out at the end would become
// a null pointer without a compile error.
constexpr const char* kTemplateFields[ActionLogUIController::kTypeCount] = {
    nullptr,
    "playerFailTaskPrefab",
    "playerDownPrefab",
    "playerRezPrefab",
    "playerPoopPrefab",
    "playerSleepPrefab",
    "playerSickPrefab",
    "urgentTaskPrefab",
    "emergencyPrefab",
    "emergencyFirePrefab",
    "emergencyOutbreakPrefab",
    "emergencyInfestationPrefab",
    "emergencyHullBreachPrefab",
    "emergencyRepairPrefab",
    "shipLandingPrefab",
    "repairTaskPrefab",
    "playerHelpPrefab",
    "newTasksAvailablePrefab",
};

// Keeps array access in bounds: 17 stays 17, while 18, a negative value or None gives 0. Reflect
// fills no template for slot 0, so such a type normally ends in the missing-template warning of
// addEntry.
int IndexOf(Core::ActionLogType type) {
    const int i = static_cast<int>(type);
    return i > 0 && i < ActionLogUIController::kTypeCount ? i : 0;
}

// The type's name as the warning names it: the term without its prefix.
std::string TypeName(Core::ActionLogType type) {
    const std::string_view key = Core::ActionLogLocalizationKey(type);
    constexpr std::string_view prefix = "ActionLog_";
    // Cuts ten characters by length alone, relying on longer keys to start with the prefix:
    // "ActionLog_PlayerDown" gives "PlayerDown". A type with an empty key is named by its number.
    if (key.size() > prefix.size()) return std::string(key.substr(prefix.size()));
    return std::to_string(static_cast<int>(type));
}

// Moves fast at first and settles gently: halfway through, t is 0.5 and the result is 1 - 0.125 =
// 0.875. A duration of zero or less counts as finished, which also avoids the division.
float EaseOutCubic(float elapsed, float duration) {
    const float t = engine::Mathf::Clamp01(duration > 0 ? elapsed / duration : 1.0f);
    const float r = 1 - t;
    return engine::Mathf::Clamp01(1 - r * r * r);
}

} // namespace

// ---- entry

void ActionLogEntryUIController::SetText(const std::string& text) {
    if (auto* label = textComponent.Get()) label->SetPlainText(text);
}

void ActionLogEntryUIController::Reflect(engine::FieldVisitor& v) { v("textComponent", textComponent); }

// ---- log

void ActionLogUIController::Reflect(engine::FieldVisitor& v) {
    // Starts at 1 because slot 0 has a null field name, which must not reach the visitor.
    for (int i = 1; i < kTypeCount; ++i) v(kTemplateFields[i], templates[static_cast<size_t>(i)]);
    v("logContainer", logContainer);
    v("addEntryAdditionalDelay", addEntryAdditionalDelay);
    v("slideInDuration", slideInDuration);
    v("entryLifetime", entryLifetime);
    v("fadeOutDuration", fadeOutDuration);
    v("entryHeightBuffer", entryHeightBuffer);
    v("shipComputerVoice", shipComputerVoice);
    v("anomalyDetectedVocalization", anomalyDetectedVocalization);
    v("monkeyDownVocalization", monkeyDownVocalization);
    v("warningVocalization", warningVocalization);
    v("newTasksAvailableVocalization", newTasksAvailableVocalization);
    v("approachingDestinationVocalization", approachingDestinationVocalization);
    v("canvasGroup", canvasGroup);
}

const char* ActionLogUIController::TemplateFieldName(ActionLogType logType) { return kTemplateFields[IndexOf(logType)]; }

// Types not listed here, such as PlayerRez or PlayerHelp, give null, and addEntry then shows them
// silently.
Orvane::Audio::VocalizationSo* ActionLogUIController::VocalizationOf(ActionLogType logType) const {
    switch (logType) {
    case ActionLogType::PlayerDown: return monkeyDownVocalization.Get();
    case ActionLogType::UrgentTask:
    case ActionLogType::RepairTask: return warningVocalization.Get();
    case ActionLogType::Emergency:
    case ActionLogType::EmergencyFire:
    case ActionLogType::EmergencyOutbreak:
    case ActionLogType::EmergencyInfestation:
    case ActionLogType::EmergencyHullBreach:
    case ActionLogType::EmergencyRepair: return anomalyDetectedVocalization.Get();
    case ActionLogType::ShipLanding: return approachingDestinationVocalization.Get();
    case ActionLogType::NewTasksAvailable: return newTasksAvailableVocalization.Get();
    default: return nullptr;
    }
}

void ActionLogUIController::AddLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo) {
    if (auto* log = Instance()) log->queueEntry(logType, std::move(typeStringInfo), nullptr);
}

void ActionLogUIController::QueueLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo) {
    queueEntry(logType, std::move(typeStringInfo), nullptr);
}

// The gate for both sources. Dropping None here lets a task config opt out of an introduction or
// failure entry by naming None as its action type; auditTasks still marks the task as seen.
void ActionLogUIController::queueEntry(ActionLogType logType, std::optional<std::string> typeStringInfo,
                                       BaseTaskSO* taskConfig) {
    if (logType == ActionLogType::None) return;
    entryQueue.push_back(LogEntryData{logType, std::move(typeStringInfo), engine::Ref<BaseTaskSO>(taskConfig)});
}

// Leaves the two task caches alone, so tasks already announced are not announced again after a
// clear.
void ActionLogUIController::ClearAllEntries() {
    entryQueue.clear();
    StopAllCoroutines();
    // The lifetime coroutines that would have destroyed these objects have just been stopped, so
    // it has to happen here.
    for (auto& entry : activeEntries)
        if (auto* controller = entry.controller.Get()) engine::Object::Destroy(controller->gameObject());
    activeEntries.clear();
    // A stopped processQueue can't reset this flag itself; left true, it would keep Update from
    // starting the queue ever again.
    isProcessingQueue = false;
}

std::string ActionLogUIController::PlayerNamesText(const TaskProgress& task) {
    std::vector<std::string> names;
    auto* players = PlayerSystem::Instance();
    for (const auto& ref : task.AssignedPlayers) {
        auto* avatar = players ? players->GetPlayer(ref) : nullptr;
        auto* data = avatar ? avatar->NetworkData.Get() : nullptr;
        // Players without an avatar or network data are left out, so the list can be shorter than
        // the assigned players, down to the "Someone" case.
        if (data) names.push_back(data->Nickname.Get().Value());
    }
    if (names.empty()) return "Someone";
    if (names.size() == 1) return names[0];
    std::string text;
    // Joins all but the last name with commas: for A, B and C it builds "A, B", and the return
    // adds " and C".
    for (size_t i = 0; i + 1 < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text + " and " + names.back();
}

// Picks the most specific text: the task's own notification term, then the term of the type, then
// the bare info. Missing info goes into the term as an empty string.
std::string ActionLogUIController::MessageOf(ActionLogType logType, const std::optional<std::string>& typeStringInfo,
                                             const BaseTaskSO* taskConfig) {
    const std::string info = typeStringInfo.value_or(std::string());
    if (taskConfig && !taskConfig->NotificationText.Key.empty())
        return UIUtils::FormatTerm(taskConfig->NotificationText.Key, info);
    const std::string_view key = Core::ActionLogLocalizationKey(logType);
    if (!key.empty()) return UIUtils::FormatTerm(std::string(key), info);
    return info;
}

void ActionLogUIController::Update() {
    auditTasks();
    // The flag stays set until the entry has slid in and its extra delay is over, so a burst of
    // entries is spread out instead of overlapping.
    if (!entryQueue.empty() && !isProcessingQueue) StartCoroutine(processQueue());
}

// Follows each task id through two steps: seen active puts it in newTaskCache, a later failure
// puts it in finishedTaskCache. A task first seen in a failed state passes neither branch and is
// not logged.
void ActionLogUIController::auditTasks() {
    auto* tasks = TaskSystem::Instance();
    if (!tasks || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(tasks)) return;
    const TaskManifestSO* manifest = tasks->TaskManifestSO.Get();
    bool newMissionTask = false;
    using State = TaskProgress::TaskStateType;
    for (const TaskProgress& task : tasks->Tasks) {
        // Without a manifest or a known config the task gets no entry, but its id is still cached
        // below.
        BaseTaskSO* config = manifest ? manifest->GetTask(task.TaskConfigIndex) : nullptr;
        const auto has = [](const std::vector<std::uint16_t>& cache, std::uint16_t id) {
            return std::find(cache.begin(), cache.end(), id) != cache.end();
        };
        if (has(newTaskCache, task.TaskId)) {
            if (has(finishedTaskCache, task.TaskId)) continue;
            // Both failure states count as one failure: whichever is seen first is logged, and the
            // cache silences a later change from one to the other.
            if (task.TaskState == State::Failed || task.TaskState == State::Failed_WaitingResolve) {
                if (config) queueEntry(config->ActionTypeFailure, PlayerNamesText(task), config);
                finishedTaskCache.push_back(task.TaskId);
            }
        } else if (task.TaskState == State::Active) {
            if (config) queueEntry(config->ActionTypeIntroduction, config->DisplayLocationName(), config);
            newTaskCache.push_back(task.TaskId);
            if (config && config->IsMissionTask()) newMissionTask = true;
        }
    }
    // Queued once per pass and after the introductions: three mission tasks turning active in the
    // same frame give three introductions, then a single summary.
    if (newMissionTask) queueEntry(ActionLogType::NewTasksAvailable, std::nullopt, nullptr);
}

// Needs a non-empty queue, which Update checks. The entry is taken out before the wait, so entries
// queued meanwhile simply line up behind it. The flag also clears when addEntry gives up early, so
// a missing template doesn't block the rest.
engine::Routine ActionLogUIController::processQueue() {
    isProcessingQueue = true;
    LogEntryData data = std::move(entryQueue.front());
    entryQueue.pop_front();
    co_yield addEntry(std::move(data));
    isProcessingQueue = false;
}

// Takes the data by value so that the coroutine owns it across its waits; a reference could
// outlive what it points to.
engine::Routine ActionLogUIController::addEntry(LogEntryData data) {
    const ActionLogUIController::ActionLogType type = data.logType;
    ActionLogEntryUIController* templ = templates[static_cast<size_t>(IndexOf(type))].Get();
    // Checked before the voice, so a type without a template is neither shown nor spoken.
    if (!templ) {
        engine::Debug::LogWarning("No prefab assigned for ActionLogType: " + TypeName(type),
                                  this);
        co_return;
    }
    if (auto* voice = shipComputerVoice.Get()) {
        if (auto* line = VocalizationOf(type)) {
            voice->PlayVocalization(line);
            if (type == ActionLogType::ShipLanding) voice->CancelPendingVocalizations();
        }
    }
    auto* entry = engine::Instantiate(templ, logContainer.Get());
    if (!entry) co_return;
    entry->gameObject()->SetActive(true);
    entry->SetText(MessageOf(type, data.typeStringInfo, data.taskConfig.Get()));
    auto* rect = engine::ui::RectTransform::Of(entry->transform());
    // lifetime fades the entry through this group's alpha; without one the entry would disappear
    // abruptly.
    if (!entry->gameObject()->GetComponent<engine::ui::CanvasGroup>())
        entry->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    // Must follow SetText and precede slideIn, which reads the rect's height for the start
    // position and the stacking. Without the rebuild, the height might not yet fit the new text.
    if (rect) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    LogEntryInfo info;
    info.controller = entry;
    info.rectTransform = rect;
    info.targetIndex = static_cast<int>(activeEntries.size());
    activeEntries.push_back(std::move(info));
    // With the default values the slide takes 0.25 s (half of slideInDuration) and the delay
    // another 0.25 s, so entries follow each other about half a second apart.
    co_yield slideIn();
    co_yield engine::WaitForSeconds(addEntryAdditionalDelay);
    // Searches again because older entries may have been erased during the waits, which shifts
    // positions. The lifetime starts counting only now, after the slide and the delay.
    for (auto& active : activeEntries)
        if (active.controller.Get() == entry) {
            active.lifetimeCoroutine = StartCoroutine(lifetime(engine::Ref<ActionLogEntryUIController>(entry)));
            break;
        }
}

// Stacks from the newest entry at y = 0 upwards. With heights of 40 for the newest and 30 for the
// one before, and a buffer of 5, the newest moves from -40 to 0, the older one goes to 45, and a
// third would go to 80.
engine::Routine ActionLogUIController::slideIn() {
    if (activeEntries.empty()) co_return;
    struct Move {
        engine::Ref<engine::ui::RectTransform> rect;
        engine::Vector2 start, end;
    };
    std::vector<Move> moves;
    auto* newest = activeEntries.back().rectTransform.Get();
    const float height = newest ? newest->rect().height : 0.0f;
    engine::Debug::Log(engine::Format("Animating log entry height: {0}", height), this);
    // Has to happen before the moves are collected, since they take the current position as their
    // start.
    if (newest) newest->SetAnchoredPosition(engine::Vector2(0, -height));
    float y = 0;
    for (int i = static_cast<int>(activeEntries.size()) - 1; i >= 0; --i) {
        LogEntryInfo& entry = activeEntries[static_cast<size_t>(i)];
        entry.targetIndex = i;
        auto* rect = entry.rectTransform.Get();
        if (!rect) continue;
        // Keeps its own reference to the rect instead of an index, because a lifetime may remove
        // an entry mid-slide; the loop below then skips a rect that is gone.
        moves.push_back(Move{entry.rectTransform, rect->anchoredPosition(), engine::Vector2(0, y)});
        y += rect->rect().height + entryHeightBuffer;
    }
    const float duration = slideInDuration * 0.5f;
    float elapsed = 0;
    // Time is added before the test, so a zero duration places everything in the first pass
    // without a wait. The last pass writes the exact end position rather than an eased value.
    while (true) {
        elapsed += engine::Time::deltaTime();
        const bool done = elapsed >= duration;
        const float e = EaseOutCubic(elapsed, duration);
        for (const Move& m : moves)
            if (auto* rect = m.rect.Get()) rect->SetAnchoredPosition(done ? m.end : m.start + (m.end - m.start) * e);
        if (done) break;
        co_yield nullptr;
    }
}

engine::Routine ActionLogUIController::lifetime(engine::Ref<ActionLogEntryUIController> entry) {
    co_yield engine::WaitForSeconds(entryLifetime);
    auto it = std::find_if(activeEntries.begin(), activeEntries.end(),
                           [&](const LogEntryInfo& e) { return e.controller == entry; });
    // An entry no longer in the list skips the fade and goes straight to its destruction.
    if (it != activeEntries.end()) {
        engine::Ref<engine::ui::CanvasGroup> group;
        if (auto* controller = entry.Get()) group = controller->gameObject()->GetComponent<engine::ui::CanvasGroup>();
        float elapsed = 0;
        // Alpha falls linearly: 0.25 s into a fade of 1 s it is 0.75. A duration of zero skips the
        // loop, and with it the division, and the line after it hides the entry at once.
        while (elapsed < fadeOutDuration) {
            elapsed += engine::Time::deltaTime();
            if (auto* g = group.Get()) g->SetAlpha(1 - engine::Mathf::Clamp01(elapsed / fadeOutDuration));
            co_yield nullptr;
        }
        if (auto* g = group.Get()) g->SetAlpha(0);
    }
    // The first iterator can't be reused: adding or erasing entries during the fade may have
    // invalidated it.
    it = std::find_if(activeEntries.begin(), activeEntries.end(),
                      [&](const LogEntryInfo& e) { return e.controller == entry; });
    // The remaining entries aren't moved here; they take new places at the next slideIn. Lifetimes
    // are equally long and start in order, so normally the topmost entry leaves first and no gap
    // opens.
    if (it != activeEntries.end()) activeEntries.erase(it);
    if (auto* controller = entry.Get()) engine::Object::Destroy(controller->gameObject());
}

} // namespace Orvane::Hud

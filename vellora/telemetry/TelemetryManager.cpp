/*
 * Queues telemetry events, stamps each with its context and uploads them in batches of JSON lines.
 * The static AddEvent keeps events in a shared early buffer until a manager can be found, and
 * Start replays them before announcing the game and session start. FlushEvents hands the whole
 * queue to SendEventBatchAsync, which returns the batch to the head of the queue when offline or
 * when the request fails. The session id and its timestamps link the context builder with the
 * pause and quit handlers, which use them to time and end sessions.
 */
#include "vellora/telemetry/TelemetryManager.h"

#include "engine/core/Application.h"
#include "engine/text/DateTime.h"
#include "engine/core/Guid.h"
#include "engine/core/TypeName.h"
#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/base/WorldLocal.h"
#include "engine/localization/CultureInfo.h"
#include "engine/localization/LocalizationManager.h"
#include "vellora/VLManager.h"
#include "vellora/rest/DevLog.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/telemetry/TelemetryEventNames.h"
#include "vellora/telemetry/TelemetryJsonHelper.h"
#include "vellora/user/VelloraUserManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Vellora::Telemetry {

using Common::DevLog;
using Common::VLApiUtility;

namespace {
struct EarlyBuffer {
    std::vector<TelemetryManager::EarlyEvent> events;
};
EarlyBuffer& Early() { return engine::WorldStatic<EarlyBuffer>(); }

const char* kPlayerIdKey = "kZrtTelemetryPlayerId";

// Every promise of the upload task is kept; failures other than cancellation are logged.
void ForgetLogged(engine::Task<TelemetryResponse> task) {
    // The callback may run after this function has returned, so it holds its own copy of the task.
    task.OnCompleted([task] {
        if (task.IsFaulted()) engine::Debug::LogException(task.Exception());
    });
}
} // namespace

std::int64_t TelemetryManager::Now() { return engine::DateTime::UtcNow().ToUnixTimeSeconds(); }

const std::vector<TelemetryManager::EarlyEvent>& TelemetryManager::EarlyEvents() { return Early().events; }
void TelemetryManager::ClearEarlyEvents() { Early().events.clear(); }

void TelemetryManager::AddEvent(const std::string& eventName, KeyProps keyProps) {
    auto* root = Common::VLManager::Instance();
    auto* manager = root ? root->GetTelemetryManager() : nullptr;
    if (manager) {
        manager->AddEventInternal(eventName, false, std::move(keyProps));
        return;
    }
    // Only the name and parameters are kept. The context, including ts and session_id, is stamped
    // when Start replays the entry.
    Early().events.push_back({eventName, std::move(keyProps)});
}

void TelemetryManager::AddEventInternal(const std::string& eventName, bool flushNow, KeyProps keyProps) {
    // A full queue gives up the new event and keeps the older ones; the flush tries to make room
    // for later events.
    if (queuedEvents.size() > MAX_QUEUED) {
        engine::Debug::LogWarning("-- TelemetryManager -- Max Allowd Events, skipping");
        FlushEvents();
        return;
    }
    queuedEvents.push_back(BuildTelemetryEvent(eventName, std::move(keyProps)));
    // The fifth waiting event starts an upload. After a failed batch of five has come back, the
    // next event makes six and tries again at once.
    if (queuedEvents.size() > 4 || flushNow) FlushEvents();
}

void TelemetryManager::FlushEvents() {
    if (queuedEvents.empty()) return;
    std::vector<TelemetryEvent> batch(std::make_move_iterator(queuedEvents.begin()),
                                      std::make_move_iterator(queuedEvents.end()));
    // Must come before the send, which can put the batch back into this same queue; clearing
    // afterwards could wipe the returned events.
    queuedEvents.clear();
    ForgetLogged(SendEventBatchAsync(std::move(batch)));
}

// Returned events go ahead of those queued during the upload, so A and B returning to a queue
// holding C give A, B, C.
void TelemetryManager::PutBackAtHead(std::vector<TelemetryEvent>& batch) {
    queuedEvents.insert(queuedEvents.begin(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
    batch.clear();
}

// Takes the batch by value because the coroutine needs it after the wait, when a caller's vector
// could be gone.
engine::Task<TelemetryResponse> TelemetryManager::SendEventBatchAsync(std::vector<TelemetryEvent> batch) {
    engine::Debug::Log("-- SendEventBatchAsync --");
    if (batch.empty()) co_return TelemetryResponse{"No events to send"};
    // No request is made and no retry is scheduled; the events wait for a later flush.
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        PutBackAtHead(batch);
        co_return TelemetryResponse{"System is offline"};
    }
    std::string body;
    for (const auto& e : batch) body += TelemetryJsonHelper::ToFlatJson(e) + "\n";
    DevLog::Verbose(body);

    auto request = VLApiUtility::CreateRequestAt(VLApiUtility::VLAPIBaseUrlTelemetry(), "/events", "POST", std::nullopt);
    request->SetUploadData(body, "application/jsonl");
    request->SetRequestHeader("Content-Type", "application/jsonl");
    // The manager may be destroyed during the wait. This local copy of the flag can still be read
    // then, while the member could not.
    auto alive = alive_;
    co_await Common::RunRequest(*request);

    if (request->result() == engine::web::WebRequestResult::Success) {
        auto parsed = Common::ParseJson(request->downloadText());
        // An unreadable answer to a successful request still counts as delivered; putting the
        // batch back would send its events twice.
        if (!parsed || !parsed->is_object())
            co_return TelemetryResponse{"Telemetry batch sent successfully, but response could not be parsed."};
        co_return TelemetryResponse{Common::JsonText(*parsed, "message")};
    }

    std::string text = request->downloadText();
    DevLog::Verbose("SendEventBatchAsync - failed: " + request->error());
    DevLog::Verbose("SendEventBatchAsync - response: " + text);
    if (auto parsed = Common::ParseJson(text)) {
        auto message = Common::JsonText(*parsed, "message");
        if (!message.empty()) DevLog::Verbose("SendEventBatchAsync - Error message: " + message);
    } else if (!text.empty()) {
        DevLog::Verbose("SendEventBatchAsync - Exception parsing Telemetry Response: not a JSON object");
    }
    // OnDestroy clears the flag, and the batch is then dropped because there is no queue to return
    // it to.
    if (*alive) PutBackAtHead(batch);
    co_return TelemetryResponse{"Unknown error sending telemetry event batch"};
}

std::string TelemetryManager::GetContextGameBuild() const {
    auto* root = Common::VLManager::Instance();
    if (!root || !root->buildInfoManifest) return "0";
    return std::to_string(root->buildInfoManifest->PlasticChangesetNumber);
}

std::string TelemetryManager::GetSessionId() {
    if (sessionId.empty()) RegenerateSessionId();
    return sessionId;
}

// The three values change together: a background time left from the old session would be taken by
// OnApplicationQuit as the end of the new one.
void TelemetryManager::RegenerateSessionId() {
    sessionId = engine::Guid::NewGuid().ToString();
    lastSessionIdCreationTs = Now();
    lastSessionToBackgroundTs = 0;
}

// The id is created once and kept in PlayerPrefs, so it outlives sessions and restarts. Saving at
// once keeps a crash from losing an id that events already carry.
std::string TelemetryManager::GetContextPlayerId() {
    std::string id = engine::PlayerPrefs::GetString(kPlayerIdKey);
    if (id.empty()) {
        id = engine::Guid::NewGuid().ToString();
        engine::PlayerPrefs::SetString(kPlayerIdKey, id);
        engine::PlayerPrefs::Save();
    }
    return id;
}

// Runs when an event is queued, so an event sent late or retried keeps its original time and
// session.
TelemetryEvent::Context TelemetryManager::BuildTelemetryContext() {
    TelemetryEvent::Context c;
    c.ts = std::to_string(Now());
    c.game_id = GetContextGameId();
    c.game_build = GetContextGameBuild();
    c.schema_version = "1.0";
    auto* root = Common::VLManager::Instance();
    auto* account = root ? root->GetVelloraUserManager() : nullptr;
    // Set even with no account, so the member is sent as "" and not left out.
    c.vellora_id = account ? account->CurrentUser().id : std::string();
    c.session_id = GetSessionId();
    c.player_id = GetContextPlayerId();
    c.platform = GetContextPlatform();
    c.runtime_engine = engine::EnumName(engine::Application::platform());
    auto culture = engine::localization::CultureInfo::CurrentCulture();
    // Without a usable region, both locale and country are derived from a language name.
    if (!culture.IsInvariant() && !culture.TwoLetterISORegionName().empty()) {
        c.locale = culture.Name();
        c.country = culture.TwoLetterISORegionName();
    } else {
        std::string language = engine::localization::LocalizationManager::CurrentLanguage();
        if (language.empty()) language = culture.IsInvariant() ? "English" : culture.EnglishName();
        c.locale = language;
        if (language.size() < 2) {
            c.country = "XX";
        } else {
            // "English" gives "EN": the first two letters of the language text, not a looked-up
            // region.
            std::string cc = language.substr(0, 2);
            for (auto& ch : cc) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            c.country = cc;
        }
    }
    return c;
}

TelemetryEvent TelemetryManager::BuildTelemetryEvent(const std::string& eventName, KeyProps keyProps) {
    TelemetryEvent e;
    e.event_name = eventName;
    // Keys are unique: a repeated key keeps its first place and takes the later value.
    for (auto& [key, value] : keyProps) {
        // Pairs a=1, b=2, a=3 become a=3, b=2.
        auto it = std::find_if(e.key_props.begin(), e.key_props.end(), [&](const auto& p) { return p.first == key; });
        if (it != e.key_props.end())
            it->second = std::move(value);
        else
            e.key_props.emplace_back(key, std::move(value));
    }
    e.context = BuildTelemetryContext();
    return e;
}

void TelemetryManager::Start() {
    // Must be read before the counter is written, since writing creates the key and first_boot
    // below depends on its absence.
    bool existed = engine::PlayerPrefs::HasKey(keyPrefsTimesOpened);
    engine::PlayerPrefs::SetInt(keyPrefsTimesOpened, existed ? engine::PlayerPrefs::GetInt(keyPrefsTimesOpened) + 1 : 1);
    engine::PlayerPrefs::Save();

    // Taking the list out first means the loop walks a vector that AddEvent cannot change.
    auto early = std::move(Early().events);
    Early().events.clear();
    for (auto& e : early) {
        DevLog::Verbose("-- Processing internal event -- " + e.name);
        // Queues directly on this manager; AddEvent would look the manager up again and could put
        // the event back in the early buffer.
        AddEventInternal(e.name, false, std::move(e.parameters));
    }
    AddEvent(TelemetryEventNames::LIFECYCLE_GAME_START,
             MakeKeyProps(TelemetryParametersNames::LIFECYCLE_GAME_START, existed ? "false" : "true"));
    AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_START);
}

void TelemetryManager::OnDestroy() { *alive_ = false; }

void TelemetryManager::OnApplicationPause(bool paused) {
    engine::Debug::Log(std::string("TelemetryManager - pause: ") + (paused ? "True" : "False"), this);
    if (paused) {
        sessionPaused = true;
        lastSessionToBackgroundTs = Now();
        FlushEvents();
        return;
    }
    // A resume with no pause before it is ignored, since the idle time would be measured from a
    // timestamp that was never set for it.
    if (!sessionPaused) return;
    sessionPaused = false;
    // An absence of exactly the limit still keeps the session.
    if (Now() - lastSessionToBackgroundTs > maxSessionIdleTimeSeconds) {
        // The timer stops when the game went to the background: created at 1000 and paused at 1300
        // gives 300, however late the return.
        AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_END,
                 MakeKeyProps(TelemetryParametersNames::LIFECYCLE_SESSION_END,
                              std::to_string(lastSessionToBackgroundTs - lastSessionIdCreationTs), "background_timeout"));
        FlushEvents();
        // Must follow the session.end event, whose context and timer need the old id and
        // timestamps.
        RegenerateSessionId();
        AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_START);
    } else {
        // A short absence keeps the session; it is not where the session ended.
        lastSessionToBackgroundTs = 0;
    }
}

// Losing focus sends what is waiting but leaves the session and its timestamps alone.
void TelemetryManager::OnApplicationFocus(bool focused) {
    if (!focused) FlushEvents();
}

void TelemetryManager::OnApplicationQuit() {
    engine::Debug::Log("Game is quitting, flushing telemetry.");
    // Quitting from the background counts the session up to the pause: created at 1000, paused at
    // 1300 and quit at 2000 gives 300. In the foreground it would be 1000. The floor of 0 below
    // covers a clock that was set back.
    std::int64_t end = lastSessionToBackgroundTs > 0 ? lastSessionToBackgroundTs : Now();
    AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_END,
             MakeKeyProps(TelemetryParametersNames::LIFECYCLE_SESSION_END,
                          std::to_string(std::max<std::int64_t>(0, end - lastSessionIdCreationTs)), "quit"));
    // Without this, session.end could stay in a queue of fewer than five events as the game
    // closes.
    FlushEvents();
}

} // namespace Vellora::Telemetry

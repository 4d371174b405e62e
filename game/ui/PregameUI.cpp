/*
 * Drives the lobby overlay and its room code copy button from the live session. Enabling the
 * overlay fills the mission name, room code and debug panel once; after that Update polls the
 * runner, the active match state and the player registry each frame. The ready count is rewritten
 * on each polled frame, while mission, room code, colours and pulse change only when a cached
 * value differs. The takeoff state is turned into a single countdown event, which the copy button
 * listens to so it can hide itself. The helpers that reach the session return null or false when
 * it is absent, so callers must check.
 */
#include "game/ui/PregameUI.h"
#include "game/ui/DifficultySelectUI.h"
#include "game/uicommon/UIUtils.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/platform/Clipboard.h"
#include "engine/text/Format.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/MissionSettings.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/PregameStateBehaviour.h"
#include "vellora/VLManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

using Orvane::Session::GameManager;
using Orvane::GameSessionRunner;
using Orvane::Mission::PregameStateBehaviour;

// ---- Clipboard

bool Clipboard::Copy(const std::optional<std::string>& textToCopy) {
    const std::string text = textToCopy.value_or(std::string());
    if (!engine::platform::Clipboard::SetText(text)) return false;
    // The unsigned char parameter matters: isspace is undefined for negative values, which UTF-8
    // bytes would give as plain char. The text is already on the clipboard here, so a blank one
    // still replaces what was there and returns false.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
}

std::string Clipboard::Paste() { return engine::platform::Clipboard::GetText(); }

namespace {

engine::net::NetworkRunner* PregameSessionRunner() {
    auto* session = GameSessionRunner::Instance();
    return session ? session->Runner() : nullptr;
}

// Null when there is no game manager, no machine, or when the active state is of another type,
// which is how Update knows the lobby phase is not running.
PregameStateBehaviour* ActivePregame() {
    auto* gm = GameManager::Instance();
    Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    return machine ? dynamic_cast<PregameStateBehaviour*>(machine->ActiveState()) : nullptr;
}

// Having no runner counts as not visible, so the overlay then takes the private branch with an
// empty code.
bool SessionIsVisible() {
    auto* runner = PregameSessionRunner();
    return runner && runner->SessionInfo().IsVisible();
}

} // namespace

// ---- PregameUIController

void PregameUIController::Awake() {
    if (!Vellora::Common::VLManager::BuildIsPlaytest()) {
        // Overrides the authored value, so outside playtest builds the panel starts hidden
        // whatever the scene says.
        DebugShowSessionPanel = false;
        engine::Debug::Log("Build could be production, disable network panel on lobby...", this);
    }
}

void PregameUIController::OnEnable() {
    // Clearing the flag re-arms the event: if a takeoff is already under way, the next Update that
    // gets past its checks raises onCountdownStarted again.
    countdownStarted = false;
    onCountdownCleanup.Invoke();
    showMission();
    showRoomCode();
    refreshDebugPanel();
}

void PregameUIController::showMission() {
    auto* gm = GameManager::Instance();
    if (!gm) return;
    // Stored before the checks below, so a mission that cannot be shown leaves the old text in
    // place until the index changes.
    cachedMissionIndex = gm->OneBasedMissionSettingsIndex.Get();
    auto settings = gm->GetMissionSettings();
    Orvane::Session::MissionSettingsSO* mission = settings ? settings->RawSettings() : nullptr;
    auto* text = missionNameText.Get();
    if (!mission || !text) return;
    text->SetText(mission->DisplayName());
    text->SetColor(mission->DisplayNameColor);
}

void PregameUIController::showRoomCode() {
    // Update compares against this value, so it must be refreshed here or the label would be
    // rebuilt every frame after a change.
    cachedVisible = SessionIsVisible();
    auto* runner = PregameSessionRunner();
    if (auto* text = roomCode.Get()) {
        if (cachedVisible)
            text->SetText(KestrumGames::Localization::LocalizationUtilities::Translate("multiplayer_roomcode_publiclobby"));
        else
            text->SetText(UIUtils::FormatCode(runner ? runner->SessionInfo().Name() : std::string()));
    }
    if (auto* prefix = roomCodePreffixContainer.Get()) prefix->SetActive(!cachedVisible);
}

void PregameUIController::refreshDebugPanel() {
    // Runs every polled frame, so switching the flag at run time shows or hides the panel; the
    // text is built only while it is on.
    if (auto* panel = DebugSessionPanel.Get()) panel->SetActive(DebugShowSessionPanel);
    auto* text = DebugSessionText.Get();
    if (!DebugShowSessionPanel || !text) return;
    auto* runner = PregameSessionRunner();
    if (!runner) {
        text->SetText("Session: null");
        return;
    }
    const auto& info = runner->SessionInfo();
    std::string lines = "<b>Session Info</b>\nName: " + info.Name() + "\n" +
                        engine::Format("IsVisible: {0}\nIsOpen: {1}\n", info.IsVisible() ? "True" : "False",
                                       info.IsOpen() ? "True" : "False") +
                        "Region: " + info.Region() + "\n\n<b>Session Properties</b>";
    for (const auto& [key, value] : info.Properties()) lines += "\n" + engine::Format("  {0}: {1}", key, value.ToString());
    text->SetText(lines);
}

void PregameUIController::Update() {
    auto* runner = PregameSessionRunner();
    PregameStateBehaviour* pregame = ActivePregame();
    // Outside a running session in the lobby state everything below is skipped, and the labels
    // keep their last values.
    if (!runner || !runner->IsRunning() || !pregame) return;

    int ready = 0, total = 0;
    if (auto* registry = Orvane::Managers::PlayerRegistryManager::Instance())
        for (const auto& record : registry->Players)
            if (::PlayerNetworkData* player = record.Get()) {
                // Only records that still resolve to a player count, so an empty reference raises
                // neither number.
                ++total;
                if (player->IsReady.Get()) ++ready;
            }
    if (auto* ratio = playersReadyRatio.Get()) ratio->SetText(engine::Format("{0}/{1}", ready, total));
    // The caches start at -1, so the first pass always applies the colours. With 2 of 4 ready the
    // text turns to the waiting colour and pulses; at 4 of 4 it stops. An empty registry gives 0
    // of 0, which is not waiting.
    if (ready != cachedReadyCount || total != cachedTotalCount) {
        cachedReadyCount = ready;
        cachedTotalCount = total;
        const bool waiting = ready < total;
        const engine::Color color = waiting ? colorPlayerReadyCountRed : colorPlayerReadyCountBlack;
        if (auto* ratio = playersReadyRatio.Get()) ratio->SetColor(color);
        if (auto* title = playersReadyTitle.Get()) title->SetColor(color);
        if (waiting) {
            // Going from 1/4 to 2/4 keeps the current pulse going instead of restarting it.
            if (!playersNotReadyAnimating) startPulse();
        } else {
            stopPulse();
            // Stopping the routine leaves the alpha wherever the fade had reached, so it is
            // cleared here.
            if (auto* group = playerReadyNotEnoughBackgroundGroup.Get()) group->SetAlpha(0);
        }
    }

    const bool takingOff = pregame->IsPerformingTakeoffSequence();
    // Fires on the rising edge only, once per takeoff; the other branch re-arms it if the takeoff
    // is called off.
    if (takingOff && !countdownStarted) {
        countdownStarted = true;
        onCountdownStarted.Invoke();
    } else if (!takingOff && countdownStarted) {
        countdownStarted = false;
    }

    if (auto* gm = GameManager::Instance(); gm && gm->OneBasedMissionSettingsIndex.Get() != cachedMissionIndex) showMission();

    const bool isPublic = pregame->isPublicGame();
    if (auto* timer = CountdownTimer.Get()) timer->SetActive(isPublic);
    if (auto* timerText = CountdownTimerText.Get(); timerText && isPublic)
        timerText->SetText(UIUtils::FormatMinutesSeconds(pregame->LaunchTime()));

    if (SessionIsVisible() != cachedVisible) showRoomCode();
    refreshDebugPanel();
}

void PregameUIController::startPulse() {
    // Stopping first ensures that two routines never fight over the same alpha. It also clears the
    // flag, so the flag has to be set afterwards.
    stopPulse();
    playersNotReadyAnimating = true;
    playersNotReadyRoutine = StartCoroutine(pulse());
}

void PregameUIController::stopPulse() {
    if (playersNotReadyRoutine.IsRunning()) StopCoroutine(playersNotReadyRoutine);
    playersNotReadyRoutine = {};
    playersNotReadyAnimating = false;
}

engine::Routine PregameUIController::pulse() {
    for (;;) {
        // Looked up again each cycle, so the routine ends if the group has gone by the time a new
        // cycle begins.
        auto* group = playerReadyNotEnoughBackgroundGroup.Get();
        if (!group) co_return;
        while (group->alpha() < 1) {
            // Alpha moves by one per second: frames of 0.25 s take four steps from 0 to 1. The
            // clamp lands exactly on the limit, which ends the loop.
            group->SetAlpha(std::min(1.0f, group->alpha() + engine::Time::deltaTime()));
            co_yield nullptr;
        }
        while (group->alpha() > 0) {
            group->SetAlpha(std::max(0.0f, group->alpha() - engine::Time::deltaTime()));
            co_yield nullptr;
        }
        // Rests at zero for one more frame before the next rise.
        co_yield nullptr;
    }
}

void PregameUIController::Reflect(engine::FieldVisitor& v) {
    v("missionNameText", missionNameText);
    v("roomCode", roomCode);
    v("playersReadyRatio", playersReadyRatio);
    v("playersReadyTitle", playersReadyTitle);
    v("playerReadyNotEnoughBackgroundGroup", playerReadyNotEnoughBackgroundGroup);
    v("roomCodePreffixContainer", roomCodePreffixContainer);
    v("colorPlayerReadyCountRed", colorPlayerReadyCountRed);
    v("colorPlayerReadyCountBlack", colorPlayerReadyCountBlack);
    v("onCountdownCleanup", onCountdownCleanup);
    v("onCountdownStarted", onCountdownStarted);
    v("CountdownTimer", CountdownTimer);
    v("CountdownTimerText", CountdownTimerText);
    v("DebugShowSessionPanel", DebugShowSessionPanel);
    v("DebugSessionPanel", DebugSessionPanel);
    v("DebugSessionText", DebugSessionText);
}

// ---- CopyMissionCodeButton

void CopyMissionCodeButton::Start() {
    // A public session shows no code, so the button hides and never subscribes.
    if (SessionIsVisible()) {
        HideButton();
        return;
    }
    PregameUIController* overlay = _PregameUIController.Get();
    if (!overlay) overlay = engine::FindObjectOfType<PregameUIController>();
    if (!overlay) return;
    // Kept so that OnDestroy unsubscribes from the same overlay, even when it was found by search.
    _PregameUIController = overlay;
    overlay->AddOnCountdownStartedListener({this, &CopyMissionCodeButton::OnPregameCountdownStarted});
    listening = true;
}

void CopyMissionCodeButton::OnDestroy() {
    // The flag skips the removal when Start returned early, and the reference may already be empty
    // if the overlay was destroyed first.
    if (listening)
        if (auto* overlay = _PregameUIController.Get())
            overlay->RemoveOnCountdownStartedListener({this, &CopyMissionCodeButton::OnPregameCountdownStarted});
    listening = false;
}

// Resetting on both sides means a bubble cut short by disabling does not reappear when the button
// is enabled again.
void CopyMissionCodeButton::OnEnable() { stopBubble(); }
void CopyMissionCodeButton::OnDisable() { stopBubble(); }

void CopyMissionCodeButton::stopBubble() {
    if (_CopiedCoroutine.IsRunning()) StopCoroutine(_CopiedCoroutine);
    _CopiedCoroutine = {};
    if (auto* b = _Bubble.Get()) b->SetActive(false);
}

void CopyMissionCodeButton::HideButton() {
    if (auto* b = _CopyCodeButton.Get()) b->SetActive(false);
    if (auto* s = _Spacer.Get()) s->SetActive(false);
}

void CopyMissionCodeButton::CopyRoomCodeToClipboard() {
    auto* runner = PregameSessionRunner();
    // The raw code, as a friend types it in.
    if (Clipboard::Copy(runner ? runner->SessionInfo().Name() : std::string())) ShowCopiedBubble();
}

void CopyMissionCodeButton::ShowCopiedBubble() {
    // Pressing again while the bubble is up copies the code again but does not extend its time.
    if (_CopiedCoroutine.IsRunning()) return;
    _CopiedCoroutine = StartCoroutine(bubble());
}

engine::Routine CopyMissionCodeButton::bubble() {
    if (auto* b = _Bubble.Get()) b->SetActive(true);
    // Time is added after each resume. With 1.5 s on screen and 0.5 s frames it yields at 0, 0.5
    // and 1.0, then hides; a time of 0 or less hides it at once.
    for (float shown = 0; shown < _BubbleTimeOnScreen; shown += engine::Time::deltaTime()) co_yield nullptr;
    if (auto* b = _Bubble.Get()) b->SetActive(false);
}

void CopyMissionCodeButton::Reflect(engine::FieldVisitor& v) {
    v("_Bubble", _Bubble);
    v("_CopyCodeButton", _CopyCodeButton);
    v("_Spacer", _Spacer);
    v("_BubbleTimeOnScreen", _BubbleTimeOnScreen);
    v("_PregameUIController", _PregameUIController);
}

void CopyMissionCodeButton::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("CopyRoomCodeToClipboard", &CopyMissionCodeButton::CopyRoomCodeToClipboard);
}

namespace Orvane::UI {

void RegisterPregameUITypes() {
    // Calls after the first do nothing, and the difficulty screen's types are registered along
    // with these.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<PregameUIController>();
        engine::RegisterComponent<CopyMissionCodeButton>();
        RegisterDifficultySelectUITypes();
    });
}

} // namespace Orvane::UI

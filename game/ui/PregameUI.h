#pragma once
// The lobby's screens: the overlay with the mission, the room code, the ready count (pulsing
// while somebody still stands), the public launch timer and a developer session panel; and the
// button that copies the room code. The code goes through the platform's clipboard, so a
// window uses the system's and a headless run keeps it in the process.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine::ui {
class CanvasGroup;
class TextComponent;
} // namespace engine::ui

class Clipboard {
public:
    // Puts the text on the clipboard (an empty text for none); true when it is not empty or
    // white space alone, false also when the system refused it.
    static bool Copy(const std::optional<std::string>& textToCopy);
    static std::string Paste();
};

class PregameUIController : public engine::Behaviour {
    ENGINE_COMPONENT(PregameUIController)
public:
    engine::Ref<engine::ui::TextComponent> missionNameText;
    engine::Ref<engine::ui::TextComponent> roomCode;
    engine::Ref<engine::ui::TextComponent> playersReadyRatio, playersReadyTitle;
    engine::Ref<engine::ui::CanvasGroup> playerReadyNotEnoughBackgroundGroup;
    engine::Ref<engine::GameObject> roomCodePreffixContainer;
    engine::Color colorPlayerReadyCountRed{0.85f, 0.1f, 0.1f, 1};
    engine::Color colorPlayerReadyCountBlack{0, 0, 0, 1};
    engine::EventList<> onCountdownCleanup, onCountdownStarted;
    engine::Ref<engine::GameObject> CountdownTimer;
    engine::Ref<engine::ui::TextComponent> CountdownTimerText;
    bool DebugShowSessionPanel = false;
    engine::Ref<engine::GameObject> DebugSessionPanel;
    engine::Ref<engine::ui::TextComponent> DebugSessionText;

    void AddOnCountdownStartedListener(engine::EventList<>::Listener listener) {
        onCountdownStarted.AddListener(std::move(listener));
    }
    void RemoveOnCountdownStartedListener(const engine::EventList<>::Listener& listener) {
        onCountdownStarted.RemoveListener(listener);
    }
    bool IsPulsing() const { return playersNotReadyAnimating; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void showMission();
    void showRoomCode();
    void refreshDebugPanel();
    void startPulse();
    void stopPulse();
    engine::Routine pulse();

    bool countdownStarted = false;
    std::uint16_t cachedMissionIndex = 0;
    bool cachedVisible = false;
    bool playersNotReadyAnimating = false;
    engine::Coroutine playersNotReadyRoutine;
    int cachedReadyCount = -1;
    int cachedTotalCount = -1;
};

class CopyMissionCodeButton : public engine::Behaviour {
    ENGINE_COMPONENT(CopyMissionCodeButton)
public:
    engine::Ref<engine::GameObject> _Bubble;
    engine::Ref<engine::GameObject> _CopyCodeButton, _Spacer;
    float _BubbleTimeOnScreen = 1.5f;
    engine::Ref<PregameUIController> _PregameUIController;

    void CopyRoomCodeToClipboard();
    void HideButton();
    void ShowCopiedBubble();
    bool IsBubbleShowing() const { return _CopiedCoroutine.IsRunning(); }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnPregameCountdownStarted() { HideButton(); }
    void stopBubble();
    engine::Routine bubble();

    engine::Coroutine _CopiedCoroutine;
    bool listening = false;
};

namespace Orvane::UI {
void RegisterPregameUITypes();
}

#pragma once
// Which content scenes are loaded on top of the main scene. The application is always in
// one scene state; a transition shows the state's loading screen, unloads the scenes the
// new state does not share, loads the others one after another, waits for the caller's
// completion signal and hides the loading screen. Requests made while transitions run are
// queued and run strictly in the order they were made.
//
// The first state waits for network reachability (every 100 ms) and the account's access
// token (every 1 s), then enters the menu without a loading screen. The entry points the
// menus and the match use (enter menu or game, reloads, background time, quitting) are
// static and do nothing without a manager.
#include "engine/core/Reflect.h"
#include "engine/assets/SceneReference.h"
#include "engine/async/Cancellation.h"
#include "engine/text/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/async/Task.h"
#include "game/core/FrontEndViews.h"
#include "game/session/FrontEndSeams.h"
#include "game/utilities/Singleton.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Session {
class MissionSettingsSO;
} // namespace Orvane::Session

class SceneStateManager : public Utils::Singleton<SceneStateManager> {
    ENGINE_COMPONENT(SceneStateManager)

public:
    enum class SceneStateType { None = 0, Menu = 1, Game = 2, Quit = 3 };
    using LoadingType = Orvane::Core::LoadingType;
    using CompletionSignal = std::shared_ptr<engine::TaskCompletionSource<bool>>;
    using OnLoadingScreenFullyShownCallback = std::function<void()>;

    struct SceneList {
        bool ClearObjectPools = true;
        SceneStateType State = SceneStateType::None;
        // A component that implements Orvane::Core::ILoadingScreenView.
        engine::Ref<engine::Behaviour> LoadingScreenView;
        Orvane::Core::ILoadingScreenView* LoadingScreen() const;
        std::vector<engine::SceneReference> Scenes;

        bool HasScene(const std::string& guid) const;
        void Reflect(engine::FieldVisitor& v);
    };
    struct ActiveScene {
        engine::SceneLoadHandle sceneHandle;
        std::string guid;
    };

    static constexpr float BackgroundTimeBeforeForceReload = 0.5f; // minutes
    static constexpr const char* Event_EnterState_Game = "EnterState_Game";

    // Authored.
    std::string catastrophicEventName = "CatastrophicFailureEvent";
    engine::Ref<engine::GameObject> initializersRoot;
    std::vector<SceneList> sceneStates;

    bool IsPersistentSingleton() const override { return true; }

    SceneStateType CurrentState() const { return currentState; }
    SceneStateType PrevState() const { return prevState; }
    const std::vector<SceneStateType>& StateHistory() const { return stateHistory; }
    const std::vector<ActiveScene>& ActiveScenes() const { return activeScenes; }
    engine::CancellationToken InitCancellationToken() const { return initCancellationTokenSource.Token(); }
    void CancelInitToken(bool dispose);
    // The task ends when the requested transition has ended (or failed, or was cancelled).
    engine::Task<> SetSceneState(SceneStateType sceneState, bool showLoadingScreen,
                                 OnLoadingScreenFullyShownCallback onLoadingScreenFullyShownCallback,
                                 CompletionSignal additionalLoadingCompletedTcs, LoadingType loadingType);
    bool IsLoadingOrUnloading() const;
    const SceneList* findSceneState(SceneStateType sceneState) const;
    const engine::Task<>& CurrentTransition() const { return currentTransition; }
    bool IsInitialLoad() const { return initialLoad; }
    bool IsReloading() const { return isReloading; }

    // Entering states.
    static void EnterMenu(CompletionSignal additionalLoadingTcs);
    static void EnterMenuWithError(const std::string& errorMessage, CompletionSignal additionalLoadingTcs);
    static void EnterGame(bool startAsHost, bool creationAllowed, const std::string& roomCode, float retryTimeout,
                          Orvane::Session::MissionSettingsSO* missionSettings, LoadingType loadingType);
    static void EnterQuickPublicGame(float retryTimeout, Orvane::Session::MissionSettingsSO* missionSettings, LoadingType loadingType);

    // Reloading back to the first state.
    void ReloadToInitialState();
    void ReloadToInitialStateWithErrorMessage(const std::string& errorMessage, const std::string& errorCode);
    void ReloadToInitialStateWithErrorCode(const std::string& errorCode);
    void ReloadToInitialStateWithPopup(const std::string& title, const std::string& body, bool hideAndProceedOnPrimaryClick);
    engine::Task<> ReloadInitialStateWithError(std::string errorMessage, std::string errorCode);
    engine::Task<> ReloadInitialStateWithPopup(std::string title, std::string body, bool hideAndProceedOnPrimaryClick);
    void OnCatastrophicFailure(std::any errorCode);
    int GetNumTimesReloaded() const { return numTimesReloaded; }

    // Application events.
    void Pause(bool pauseStatus);
    static void QuitToDesktop();
    void QuittingGame();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Start() override;
    void OnOnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Task<> showInitialStateAsync();
    engine::Task<> SceneTransition(SceneStateType sceneState, bool showLoadingScreen,
                                   OnLoadingScreenFullyShownCallback callback, CompletionSignal additionalLoadingCompletedTcs,
                                   LoadingType loadingType);
    engine::Routine CoEnterMenu(CompletionSignal additionalLoadingTcs, std::optional<std::string> errorMessage);
    engine::Routine CoEnterGame(bool startAsHost, bool creationAllowed, std::string roomCode, float retryTimeout,
                                engine::Ref<Orvane::Session::MissionSettingsSO> missionSettings, LoadingType loadingType,
                                bool quickPublic);

    SceneStateType currentState = SceneStateType::None;
    SceneStateType prevState = SceneStateType::None;
    std::vector<SceneStateType> stateHistory;
    engine::DateTime lastPauseTime = engine::DateTime::UtcNow();
    std::vector<ActiveScene> activeScenes;
    bool isReloading = false;
    bool initialLoad = true;
    int numTimesReloaded = 0;
    engine::CancellationTokenSource initCancellationTokenSource;
    engine::Task<> currentTransition;
    // The last transition requested: the next request runs behind it.
    engine::Task<> lastRequested_;
    bool quitting_ = false;
    bool hooksAdded_ = false;
    std::uint64_t quitRequestHook_ = 0, quittingHook_ = 0;
};

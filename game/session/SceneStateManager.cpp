/*
 * Moves the game between its states by unloading the scenes only the old state uses and loading
 * those only the new one needs. SetSceneState is the entry: it starts a transition at once when
 * idle and otherwise chains it behind the last request, while SceneTransition does the scene work.
 * Start-up waits for the network and the account before it opens the menu; a reload tears the
 * current state down and runs start-up again. These coroutines share currentState, activeScenes
 * and isReloading, so they depend on running on the main thread.
 */
#include "game/session/SceneStateManager.h"

#include "engine/core/Application.h"
#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "framework/localization/LocalizationUtilities.h"
#include "framework/async/AsyncUtil.h"
#include "framework/async/MainThreadDispatcher.h"
#include "framework/async/TaskExtension.h"
#include "framework/async/TaskExtensions.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/MissionSettings.h"
#include "game/presentation/GameUtilities.h"
#include "vellora/NetworkingEvents.h"
#include "vellora/VLManager.h"
#include "vellora/user/VelloraUserManager.h"
#include "game/input/CursorManager.h"
#include "game/session/SessionPopups.h"
#include "game/utilities/DebugHelper.h"
#include "game/utilities/EventManager.h"

#include <algorithm>
#include <chrono>

using KestrumGames::Async::AsyncUtil;
using KestrumGames::Async::Extensions::TaskExtensions;
using Orvane::Utilities::EventManager;

namespace {

const char* StateName(SceneStateManager::SceneStateType s) {
    switch (s) {
    case SceneStateManager::SceneStateType::None: return "None";
    case SceneStateManager::SceneStateType::Menu: return "Menu";
    case SceneStateManager::SceneStateType::Game: return "Game";
    case SceneStateManager::SceneStateType::Quit: return "Quit";
    }
    return "None";
}

void Verbose(const std::string& message, const char* member) {
    DebugHelper::VobranPrint(message, DebugHelper::LogLevel::verbose, member, "SceneStateManager.cpp");
}

std::string TryGetTranslation(const std::string& key) { return KestrumGames::Localization::LocalizationUtilities::TryGetTranslation(key); }

// Only with a cursor manager: without one every transition would report its absence.
void SetLoadingScreenCursorLayer(bool active) {
    if (Orvane::Input::CursorManager::IsInstantiated())
        Orvane::Input::CursorManager::SetLayerActive(Orvane::Input::CursorStateLayer::LoadingScreen, active);
}

} // namespace

bool SceneStateManager::SceneList::HasScene(const std::string& guid) const {
    // An empty GUID matches nothing, so two unassigned references are not taken for the same
    // scene.
    if (guid.empty()) return false;
    return std::any_of(Scenes.begin(), Scenes.end(), [&](const engine::SceneReference& s) { return s.AssetGUID() == guid; });
}

// Null when no view is set, when it has been destroyed, or when it does not implement the
// interface. Callers test the result each time.
Orvane::Core::ILoadingScreenView* SceneStateManager::SceneList::LoadingScreen() const {
    return dynamic_cast<Orvane::Core::ILoadingScreenView*>(LoadingScreenView.Get());
}

void SceneStateManager::SceneList::Reflect(engine::FieldVisitor& v) {
    v("ClearObjectPools", ClearObjectPools);
    v("State", State);
    v("LoadingScreenView", LoadingScreenView);
    v("Scenes", Scenes);
}

void SceneStateManager::Reflect(engine::FieldVisitor& v) {
    v("catastrophicEventName", catastrophicEventName);
    v("initializersRoot", initializersRoot);
    v("sceneStates", sceneStates);
}

// Cancelling alone leaves the source in its cancelled state, so a token taken from it afterwards
// is cancelled too. With dispose set, a fresh source replaces it and the next start-up run can
// wait again.
void SceneStateManager::CancelInitToken(bool dispose) {
    initCancellationTokenSource.Cancel();
    if (dispose) {
        initCancellationTokenSource.Dispose();
        initCancellationTokenSource = engine::CancellationTokenSource();
    }
}

// The first list with the state wins if several carry it. A state without a list gives null, which
// a transition treats as a state with no scenes.
const SceneStateManager::SceneList* SceneStateManager::findSceneState(SceneStateType sceneState) const {
    for (const auto& list : sceneStates)
        if (list.State == sceneState) return &list;
    return nullptr;
}

// True while a transition runs, including its wait for a session signal, and also while a scene
// handle in activeScenes is still working on its own.
bool SceneStateManager::IsLoadingOrUnloading() const {
    if (currentTransition && !currentTransition.IsCompleted()) return true;
    return std::any_of(activeScenes.begin(), activeScenes.end(),
                       [](const ActiveScene& s) { return s.sceneHandle.IsValid() && !s.sceneHandle.IsDone(); });
}

void SceneStateManager::OnEnable() {
    // OnEnable runs again each time the component is re-enabled; the flag keeps the hooks from
    // being added twice.
    if (hooksAdded_) return;
    hooksAdded_ = true;
    // Removed when the manager goes (the hooks live with the world, the manager may not).
    quitRequestHook_ = engine::Application::wantsToQuit().Add([this] {
        // The session ends already at the request to quit. Returning true means this hook does not
        // veto the quit.
        if (currentState != SceneStateType::Quit) Orvane::GameSessionRunner::EndSession(nullptr, false);
        return true;
    });
    quittingHook_ = engine::Application::quitting().Add([this] {
        if (currentState != SceneStateType::Quit) QuittingGame();
    });
}

void SceneStateManager::Start() {
    EventManager::StartListening(catastrophicEventName, {this, &SceneStateManager::OnCatastrophicFailure});
    // Not awaited: start-up can take as long as the network is away, and it handles its own
    // errors.
    TaskExtensions::Forget(showInitialStateAsync());
}

void SceneStateManager::OnOnDestroy() {
    // The start-up work waits on this token; nothing is left to finish it once the manager goes.
    initCancellationTokenSource.Cancel();
    if (hooksAdded_) {
        engine::Application::wantsToQuit().Remove(quitRequestHook_);
        engine::Application::quitting().Remove(quittingHook_);
    }
    EventManager::StopListening(catastrophicEventName, {this, &SceneStateManager::OnCatastrophicFailure});
}

engine::Task<> SceneStateManager::showInitialStateAsync() {
    // A reload cancels this run before it starts the next one.
    engine::CancellationToken token = InitCancellationToken();
    try {
        // Starting from None makes the coming transition skip its unload step, as there is no
        // earlier state whose scenes would have to go.
        currentState = SceneStateType::None;
        prevState = SceneStateType::None;
        stateHistory.clear();
        // Waits without a time limit, looking every 100 ms. A cancelled token ends the wait by an
        // exception from the delay.
        while (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable)
            co_await engine::Task<>::Delay(std::chrono::milliseconds(100), token);
        // The account gets a few seconds; without it the menu opens offline (the account keeps
        // trying on its own), and the network is reported up once it signs in.
        auto signedIn = [] {
            Vellora::Common::VLManager* root = Vellora::Common::VLManager::Instance();
            // A missing services root is treated as an error, not as a slow sign-in: the exception
            // leaves this run through the logging catch below.
            if (!root || !root->GetVelloraUserManager())
                throw engine::InvalidOperationException("The publisher services root does not exist");
            return !root->GetVelloraUserManager()->AccessToken().empty();
        };
        bool offline = false;
        // The account is checked at once and again after each of six one-second waits. If the
        // seventh check, with seconds at 6, still finds no token, the menu opens offline.
        for (int seconds = 0; !signedIn(); ++seconds) {
            if (seconds >= 6) {
                offline = true;
                Vellora::Events::NetworkingEvents::NetworkDidGoDown();
                break;
            }
            co_await engine::Task<>::Delay(std::chrono::milliseconds(1000), token);
        }
        co_await SetSceneState(SceneStateType::Menu, false, nullptr, nullptr, LoadingType::Generic);
        // The splash is told only after the menu transition has finished, and the search stops at
        // the first behaviour that implements the interface.
        for (auto* behaviour : engine::FindObjectsOfType<engine::Behaviour>())
            if (auto* splash = dynamic_cast<Orvane::Core::IStartUpSplash*>(behaviour)) {
                splash->OnMainSceneLoaded();
                break;
            }
        engine::Ref<SceneStateManager> self(this);
        // Until this runs, Pause ignores pause and resume events. It goes through the dispatcher,
        // so the manager may be gone or a new reload may have begun by then; both are checked at
        // that moment, not when it is queued.
        auto clearInitialLoad = [self] {
            SceneStateManager* m = self.Get();
            if (m && !m->isReloading) m->initialLoad = false;
        };
        std::function<void()> action = clearInitialLoad;
        co_await MainThreadDispatcher::Instance().EnqueueAsync(action);
        // The menu is already open here. The loop keeps the offline start waiting for the sign-in,
        // without a limit, and only then reports the network as up.
        if (offline) {
            while (!signedIn()) co_await engine::Task<>::Delay(std::chrono::milliseconds(1000), token);
            Vellora::Events::NetworkingEvents::NetworkDidGoUp();
        }
    } catch (const engine::OperationCanceledException&) {
        // Cancellation is the normal way a reload stops this run, so it is passed on and not
        // logged as an error.
        throw;
    } catch (const std::exception& e) {
        engine::Debug::LogException(e, this);
    }
}

engine::Task<> SceneStateManager::SetSceneState(SceneStateType sceneState, bool showLoadingScreen,
                                                OnLoadingScreenFullyShownCallback callback,
                                                CompletionSignal additionalLoadingCompletedTcs, LoadingType loadingType) {
    // The event fires when the state is requested, which can be well before the transition starts
    // if another one is ahead of it.
    if (sceneState == SceneStateType::Game) EventManager::TriggerEvent(Event_EnterState_Game);
    // Both tasks must be finished. Between the end of one transition and the start of the queued
    // one, currentTransition is complete while lastRequested_ is not; testing only the first would
    // let a new request jump the queue.
    bool idle = (!currentTransition || currentTransition.IsCompleted()) && (!lastRequested_ || lastRequested_.IsCompleted());
    if (idle) {
        currentTransition = SceneTransition(sceneState, showLoadingScreen, std::move(callback),
                                            std::move(additionalLoadingCompletedTcs), loadingType);
        lastRequested_ = currentTransition;
        return currentTransition;
    }
    // Behind the last request, not only the running one, so requests keep their order.
    auto done = std::make_shared<engine::TaskCompletionSource<>>();
    engine::Ref<SceneStateManager> self(this);
    auto start = [self, sceneState, showLoadingScreen, callback, additionalLoadingCompletedTcs, loadingType,
                  done](engine::Task<>) {
        SceneStateManager* m = self.Get();
        // If the manager was destroyed while the request waited, the caller's task is cancelled so
        // that nobody waits on it forever.
        if (!m) {
            done->TrySetCanceled();
            return;
        }
        m->currentTransition =
            m->SceneTransition(sceneState, showLoadingScreen, callback, additionalLoadingCompletedTcs, loadingType);
        engine::Task<> t = m->currentTransition;
        t.OnCompleted([t, done] {
            if (t.IsCompletedSuccessfully())
                done->TrySetResult();
            else if (t.IsFaulted())
                done->TrySetException(t.Exception());
            else
                done->TrySetCanceled();
        });
    };
    // The continuation is attached to the previous request before lastRequested_ is replaced. In
    // the other order the request would wait for itself.
    KestrumGames::Async::TaskExtension::ContinueWithOnMainThread<void>(lastRequested_, start);
    lastRequested_ = done->Task();
    return lastRequested_;
}

engine::Task<> SceneStateManager::SceneTransition(SceneStateType sceneState, bool showLoadingScreen,
                                                  OnLoadingScreenFullyShownCallback callback,
                                                  CompletionSignal additionalLoadingCompletedTcs, LoadingType loadingType) {
    MainThreadDispatcher::AssertMainThread();
    engine::Debug::Log(engine::Format("SceneStateManager - EnterState: {0} from {1} with {2} history", StateName(sceneState),
                                      StateName(currentState), static_cast<int>(stateHistory.size())),
                       this);
    for (SceneStateType entry : stateHistory)
        Verbose(engine::Format("SceneStateManager - StateHistory - entry: {0}", StateName(entry)), "SceneTransition");
    // The history records the state being left, so the first entry after start-up is None.
    stateHistory.push_back(currentState);
    prevState = currentState;
    static const SceneList empty;
    const SceneList* found = findSceneState(currentState);
    // The lists are copied because this coroutine is suspended several times and uses them again
    // after each wait.
    SceneList oldList = found ? *found : empty;
    // currentState changes before any scene is touched. During loading it already names the
    // target, so other code must use IsLoadingOrUnloading to learn whether that state is ready.
    currentState = sceneState;
    found = findSceneState(sceneState);
    SceneList newList = found ? *found : empty;

    if (showLoadingScreen && newList.LoadingScreen()) {
        Orvane::Core::ILoadingScreenView* screen = newList.LoadingScreen();
        switch (loadingType) {
        case LoadingType::Generic: screen->TriggerPolaroidsLoading(""); break;
        case LoadingType::Launch: screen->TriggerLaunchLoading(""); break;
        case LoadingType::Hangar: screen->TriggerHangarLoading(""); break;
        default:
            engine::Debug::LogWarning(engine::Format("Type not implemented: {0}", static_cast<int>(loadingType)), this);
            screen->TriggerPolaroidsLoading("");
            break;
        }
        SetLoadingScreenCursorLayer(true);
        // Holds the scene work back until the view stops reporting that it is showing. The screen
        // is looked up again on each pass, so a view destroyed meanwhile ends the wait.
        while (newList.LoadingScreen() && newList.LoadingScreen()->IsShowing())
            co_await engine::Task<>::Yield();
    }
    // Runs before the first unload or load, and also when no loading screen was requested or
    // found.
    if (callback) callback();

    // The old priority is kept so that it can be restored both after success and in the catch
    // block.
    engine::ThreadPriority priority = engine::Application::backgroundLoadingPriority();
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::High);
    try {
        std::vector<std::shared_ptr<engine::AsyncOperation>> pending;
        if (prevState != SceneStateType::None) {
            for (const auto& ref : oldList.Scenes) {
                // Scenes in both lists stay loaded. Going from A and B to B and C unloads A, keeps
                // B untouched and loads C.
                if (newList.HasScene(ref.AssetGUID())) continue;
                auto it = std::find_if(activeScenes.begin(), activeScenes.end(),
                                       [&](const ActiveScene& s) { return s.guid == ref.AssetGUID(); });
                // A scene this manager did not load itself has no entry and is left alone.
                if (it == activeScenes.end()) continue;
                pending.push_back(engine::SceneStreaming::UnloadSceneAsync(it->sceneHandle));
                activeScenes.erase(it);
            }
        }
        if (newList.ClearObjectPools) Orvane::Presentation::GameUtilities::ClearObjectPools();
        for (const auto& ref : newList.Scenes) {
            if (oldList.HasScene(ref.AssetGUID())) continue;
            engine::SceneLoadHandle handle =
                engine::SceneStreaming::LoadSceneAsync(ref, engine::LoadSceneMode::Additive, true, 100);
            // The entry is added before the load finishes, so IsLoadingOrUnloading sees the handle
            // and a reload can find the scene by its GUID.
            activeScenes.push_back({handle, ref.AssetGUID()});
            auto op = handle.operation();
            if (op) pending.push_back(op);
            // Scenes load one after another. The first wait covers the unloads started above as
            // well as the first load; after pending is cleared, each later wait covers one load.
            auto allDone = [pending] {
                return std::all_of(pending.begin(), pending.end(), [](const auto& p) { return !p || p->isDone(); });
            };
            co_await AsyncUtil::WaitUntil(allDone);
            pending.clear();
        }
    } catch (...) {
        // A failed load must not leave loading at high priority.
        engine::Application::SetBackgroundLoadingPriority(priority);
        throw;
    }
    engine::Application::SetBackgroundLoadingPriority(priority);

    // The scenes are in place, but the loading screen stays up until the caller's own work, such
    // as joining a session, completes the signal. A null signal skips the wait.
    if (additionalLoadingCompletedTcs) co_await additionalLoadingCompletedTcs->Task();
    co_await engine::Task<>::Yield();
    // Hides the screens of every state, not just the new one, so none stays up from an earlier
    // transition.
    for (const auto& list : sceneStates)
        if (Orvane::Core::ILoadingScreenView* screen = list.LoadingScreen()) screen->Hide();
    // When quitting, the cursor stays on the loading screen layer.
    if (sceneState != SceneStateType::Quit) SetLoadingScreenCursorLayer(false);
}

// ---- Entering states ----

void SceneStateManager::EnterMenu(CompletionSignal additionalLoadingTcs) {
    if (SceneStateManager* m = Instance()) m->StartCoroutine(m->CoEnterMenu(std::move(additionalLoadingTcs), std::nullopt));
}

void SceneStateManager::EnterMenuWithError(const std::string& errorMessage, CompletionSignal additionalLoadingTcs) {
    if (SceneStateManager* m = Instance()) m->StartCoroutine(m->CoEnterMenu(std::move(additionalLoadingTcs), errorMessage));
}

void SceneStateManager::EnterGame(bool startAsHost, bool creationAllowed, const std::string& roomCode, float retryTimeout,
                                  Orvane::Session::MissionSettingsSO* missionSettings, LoadingType loadingType) {
    if (SceneStateManager* m = Instance())
        m->StartCoroutine(m->CoEnterGame(startAsHost, creationAllowed, roomCode, retryTimeout, missionSettings, loadingType, false));
}

void SceneStateManager::EnterQuickPublicGame(float retryTimeout, Orvane::Session::MissionSettingsSO* missionSettings,
                                             LoadingType loadingType) {
    if (SceneStateManager* m = Instance())
        m->StartCoroutine(m->CoEnterGame(true, true, "", retryTimeout, missionSettings, loadingType, true));
}

// The signal is passed into the transition, which keeps the loading screen up until it is
// completed. The popup is shown after the transition, so it appears over the loaded menu.
engine::Routine SceneStateManager::CoEnterMenu(CompletionSignal additionalLoadingTcs, std::optional<std::string> errorMessage) {
    engine::Task<> transition = SetSceneState(SceneStateType::Menu, true, nullptr, std::move(additionalLoadingTcs),
                                              LoadingType::Generic);
    co_yield transition;
    if (errorMessage) Orvane::Session::SessionPopups::ShowInfoPopup("Popup_GenericError", *errorMessage, [] {});
}

// Parameters are taken by value because the coroutine outlives the call that started it. The
// mission is held as a Ref and read again after the wait, in case it was destroyed meanwhile.
engine::Routine SceneStateManager::CoEnterGame(bool startAsHost, bool creationAllowed, std::string roomCode,
                                               float retryTimeout, engine::Ref<Orvane::Session::MissionSettingsSO> missionSettings,
                                               LoadingType loadingType, bool quickPublic) {
    Orvane::Session::MissionSettingsSO* mission = missionSettings.Get();
    Verbose(engine::Format(quickPublic ? "CoEnterQuickPublicGame {0}" : "CoEnter with missionSettings {0}",
                           mission ? mission->name() : std::string("null")),
            quickPublic ? "CoEnterQuickPublicGame" : "CoEnterGame");
    // One signal links two jobs: the session runner receives it, and the transition waits for it
    // before hiding the loading screen. The scenes and the session can therefore get ready side by
    // side.
    auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    engine::Task<> transition = SetSceneState(SceneStateType::Game, true, nullptr, signal, loadingType);
    // The transition is already under way during this pause; only the session start is delayed.
    co_yield engine::WaitForSeconds(0.3f);
    if (quickPublic)
        Orvane::GameSessionRunner::QuickMatch(retryTimeout, missionSettings.Get(), signal);
    else
        Orvane::GameSessionRunner::StartSession(startAsHost, creationAllowed, roomCode, retryTimeout, missionSettings.Get(),
                                                signal, false);
    co_yield transition;
}

// ---- Reloads ----

void SceneStateManager::ReloadToInitialState() { TaskExtensions::Forget(ReloadInitialStateWithError("", "")); }

void SceneStateManager::ReloadToInitialStateWithErrorMessage(const std::string& errorMessage, const std::string& errorCode) {
    TaskExtensions::Forget(ReloadInitialStateWithError(errorMessage, errorCode));
}

void SceneStateManager::ReloadToInitialStateWithErrorCode(const std::string& errorCode) {
    TaskExtensions::Forget(ReloadInitialStateWithError("Error_Generic", errorCode));
}

// Unlike the reloads with an error, this one does not cancel a start-up run at once; that happens
// later, when the token is replaced.
void SceneStateManager::ReloadToInitialStateWithPopup(const std::string& title, const std::string& body,
                                                      bool hideAndProceedOnPrimaryClick) {
    if (isReloading) return;
    // The flag is set here because the coroutine called below does not test it. A second reload
    // requested meanwhile is dropped, popup included.
    isReloading = true;
    MainThreadDispatcher::AssertMainThread();
    TaskExtensions::Forget(ReloadInitialStateWithPopup(title, body, hideAndProceedOnPrimaryClick));
}

// The event can carry a std::string or a C string. Anything else, including nothing, gives an
// empty code, and the reload goes ahead all the same.
void SceneStateManager::OnCatastrophicFailure(std::any errorCode) {
    std::string code;
    if (const auto* s = std::any_cast<std::string>(&errorCode))
        code = *s;
    else if (const auto* c = std::any_cast<const char*>(&errorCode); c && *c)
        code = *c;
    ReloadToInitialStateWithErrorCode(code);
}

engine::Task<> SceneStateManager::ReloadInitialStateWithError(std::string errorMessage, std::string errorCode) {
    if (isReloading) co_return;
    MainThreadDispatcher::AssertMainThread();
    isReloading = true;
    // Stops a start-up run that is waiting in a delay. The source is not replaced yet, so the
    // token stays cancelled until the reload is about to start its own run.
    CancelInitToken(false);
    if (!errorMessage.empty()) engine::Debug::LogError("Reload Init Error: " + errorMessage + " " + errorCode, this);
    // An empty body means no popup, which is how a plain reload stays silent. Otherwise the
    // message is translated as a key and the code is appended as it is.
    std::string body = errorMessage.empty() && errorCode.empty() ? std::string() : TryGetTranslation(errorMessage) + " " + errorCode;
    co_await ReloadInitialStateWithPopup("Popup_GenericError", body, true);
}

// The order matters: wait for running scene work, end the session, unload the state's scenes, show
// the popup, and only then renew the token and start again. Unloading during a transition would
// change activeScenes under it.
engine::Task<> SceneStateManager::ReloadInitialStateWithPopup(std::string title, std::string body,
                                                              bool hideAndProceedOnPrimaryClick) {
    (void)hideAndProceedOnPrimaryClick; // either way the confirm button lets the reload go on
    ++numTimesReloaded;
    isReloading = true;
    while (IsLoadingOrUnloading()) co_await engine::Task<>::Yield();
    if (currentTransition && !currentTransition.IsCompleted()) {
        auto done = [t = currentTransition] { return t.IsCompleted(); };
        co_await AsyncUtil::WaitUntil(done);
    }
    // With no list for the current state, such as during an early start-up, neither the session
    // nor any scene is touched.
    if (const SceneList* list = findSceneState(currentState)) {
        Orvane::GameSessionRunner::EndSession(nullptr, false);
        std::vector<std::shared_ptr<engine::AsyncOperation>> unloads;
        for (const auto& ref : list->Scenes) {
            auto it = std::find_if(activeScenes.begin(), activeScenes.end(),
                                   [&](const ActiveScene& s) { return s.guid == ref.AssetGUID(); });
            if (it == activeScenes.end()) continue;
            engine::SceneLoadHandle handle = it->sceneHandle;
            // The entry is removed before the unload completes, so the next menu transition adds a
            // new one and does not meet the old handle.
            activeScenes.erase(it);
            if (handle.IsValid()) unloads.push_back(engine::SceneStreaming::UnloadSceneAsync(handle));
        }
        auto allDone = [unloads] { return std::all_of(unloads.begin(), unloads.end(), [](const auto& u) { return !u || u->isDone(); }); };
        co_await AsyncUtil::WaitUntil(allDone);
    }
    // The reload stops here until the player confirms. The source is shared with the popup's
    // callback because the click arrives after this coroutine has been suspended.
    if (!body.empty()) {
        auto clicked = std::make_shared<engine::TaskCompletionSource<>>();
        Orvane::Session::SessionPopups::ShowInfoPopup(title, body, [clicked] { clicked->TrySetResult(); });
        co_await clicked->Task();
    }
    // Cancels whatever still waits on the old token and creates a new source. Without the new one,
    // the start-up run below would be cancelled at its first delay.
    CancelInitToken(true);
    if (engine::GameObject* root = initializersRoot.Get()) {
        // Switching the root off and on sends its active components through OnDisable and OnEnable
        // again, so their enabling work is repeated.
        root->SetActive(false);
        root->SetActive(true);
    }
    // Cleared before start-up begins, because that run leaves initialLoad unchanged while a reload
    // is marked as active.
    isReloading = false;
    MainThreadDispatcher::AssertMainThread();
    TaskExtensions::Forget(showInitialStateAsync());
}

// ---- Application events ----

void SceneStateManager::OnApplicationPause(bool paused) { Pause(paused); }

void SceneStateManager::Pause(bool pauseStatus) {
    // During the first load no pause time is stored, and a resume cannot throw the player out of a
    // state that is still being set up.
    if (initialLoad) return;
    if (pauseStatus) {
        lastPauseTime = engine::DateTime::UtcNow();
        return;
    }
    // A game that comes back almost frozen is set to normal speed. This happens even during a
    // reload, which skips the time check below.
    if (engine::Time::timeScale() < 0.1f) engine::Time::SetTimeScale(1);
    if (isReloading) return;
    double minutes = (engine::DateTime::UtcNow() - lastPauseTime).TotalMinutes();
    Orvane::GameSessionRunner* runner = Orvane::GameSessionRunner::Instance();
    Orvane::Session::MissionSettingsSO* mission = runner ? runner->InitialMissionSettings.Get() : nullptr;
    // Only an online mission in the Game state is given up, and only when the absence is longer
    // than the limit; an absence of exactly the limit is still accepted.
    if (minutes > BackgroundTimeBeforeForceReload && mission && !mission->RunOffline && currentState == SceneStateType::Game) {
        Verbose(engine::Format("> Disconnecting game logic from server, due to excess time in the background. {0}minutes in background",
                               minutes),
                "Pause");
        // The session is closed first, then the menu is entered with the error to show once it has
        // loaded.
        Orvane::GameSessionRunner::EndSession(nullptr, false);
        EnterMenuWithError("error_lostconnection", nullptr);
    }
}

void SceneStateManager::QuitToDesktop() {
    SceneStateManager* m = Instance();
    if (!m) {
        engine::Debug::LogError("SceneStateManager instance not found!");
        return;
    }
    m->QuittingGame();
}

void SceneStateManager::QuittingGame() {
    // Ends the session and saves once, however many hooks ask.
    if (quitting_) return;
    // Set before the calls below because Application::Quit can raise the quitting hook, which
    // calls this method again.
    quitting_ = true;
    engine::Debug::Log("Quitting game...", this);
    Orvane::GameSessionRunner::EndSession(nullptr, false);
    engine::Debug::Log("Turning off exception capture...", this);
    // Not awaited, so saving and quitting do not depend on the loading screen or on a transition
    // still ahead in the queue.
    TaskExtensions::Forget(SetSceneState(SceneStateType::Quit, true, nullptr, nullptr, LoadingType::Generic));
    engine::PlayerPrefs::Save();
    // A start-up run still waiting for the network or the account is stopped, so it does not open
    // the menu during the quit.
    CancelInitToken(true);
    engine::Application::Quit();
}

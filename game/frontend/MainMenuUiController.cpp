/*
 * Turns menu events into calls on the session, the scene flow and the player's saved progress.
 * OnEnable fills the fields and attaches the listeners, and OnDisable detaches them. The typed or
 * saved nickname is mirrored in currentNickname, which Update compares with the progress each
 * frame. The ways into a game hand their scene call as a closure to ZoomThen, so the scene changes
 * after the zoom and not at the click. The tab methods share currentTab, which keeps a repeated
 * request from raising its event again.
 */
#include "game/frontend/MainMenuUiController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/log/Log.h"
#include "engine/platform/Browser.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/frontend/JoinCode.h"
#include "game/frontend/MainMenuLaunchZoomController.h"
#include "game/input/CursorManager.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputManager.h"
#include "game/session/AppConstants.h"
#include "game/session/MissionSettings.h"
#include "game/session/PlayerProgress.h"
#include "game/session/RoomCode.h"
#include "game/session/SceneStateManager.h"
#include "game/uicommon/AnimatedButtonController.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "game/uicommon/ViewUIController.h"
#include "game/utilities/DebugHelper.h"
#include "game/utilities/EventBus.h"

namespace Orvane::Frontend {

namespace {
using KestrumGames::Localization::LocalizationUtilities;
using LoadingType = Orvane::Core::LoadingType;

bool IsDebugRun() { return AppConstants::RunMode() == AppConstants::RunModeType::Debug; }
} // namespace

void MainMenuUiController::DifficultySetting::Reflect(engine::FieldVisitor& v) {
    v("DifficultyName", DifficultyName);
    v("MissionSettings", MissionSettings);
}

// The visitor sees only the fields listed here, under the quoted names. currentNickname and
// currentTab are left out because they are running state that the methods below rebuild.
void MainMenuUiController::Reflect(engine::FieldVisitor& v) {
    v("rightViewGroup", rightViewGroup);
    v("hostTabSubview", hostTabSubview);
    v("joinTabSubview", joinTabSubview);
    v("privateMatchButtonContainer", privateMatchButtonContainer);
    v("privateMatchSubview", privateMatchSubview);
    v("privateMatchSubviewHostButtonContainer", privateMatchSubviewHostButtonContainer);
    v("onHostTabOpened", onHostTabOpened);
    v("onJoinTabOpened", onJoinTabOpened);
    v("onAllTabsClosed", onAllTabsClosed);
    v("nicknameFields", nicknameFields);
    v("clientGameCodeField", clientGameCodeField);
    v("tutorialMissionSettings", tutorialMissionSettings);
    v("difficultyDropdown", difficultyDropdown);
    v("difficultyOptions", difficultyOptions);
    v("launchZoomController", launchZoomController);
    v("playButtonController", playButtonController);
    v("exitButtonGO", exitButtonGO);
    v("promptToQuitKeybindingGO", promptToQuitKeybindingGO);
}

// Makes these methods callable by name. NicknameEdited is not among them, as OnEnable attaches it
// to the fields directly. The research grant is registered only in a debug run, so in other runs
// the name does not exist at all.
void MainMenuUiController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNickname", &MainMenuUiController::SetNickname);
    m("OnDifficultyChanged", &MainMenuUiController::OnDifficultyChanged);
    m("StartGameAsClient", &MainMenuUiController::StartGameAsClient);
    m("OnJoinRoomSubmit", &MainMenuUiController::OnJoinRoomSubmit);
    m("PublicMatchStart", &MainMenuUiController::PublicMatchStart);
    m("PrivateMatchStart", &MainMenuUiController::PrivateMatchStart);
    m("StartTutorial", &MainMenuUiController::StartTutorial);
    m("ShowHostTabSubview", &MainMenuUiController::ShowHostTabSubview);
    m("ShowJoinTabSubview", &MainMenuUiController::ShowJoinTabSubview);
    m("CloseAllTabSubviews", &MainMenuUiController::CloseAllTabSubviews);
    m("PrivateMatchOpenSubview", &MainMenuUiController::PrivateMatchOpenSubview);
    m("PrivateMatchToggleSubview", &MainMenuUiController::PrivateMatchToggleSubview);
    m("RequestQuit", &MainMenuUiController::RequestQuit);
    m("OpenDiscordInvite", &MainMenuUiController::OpenDiscordInvite);
    m("OnControllerMovement", &MainMenuUiController::OnControllerMovement);
    m("ActiveExitGameButtonIfPossible", &MainMenuUiController::ActiveExitGameButtonIfPossible);
    if (IsDebugRun()) m("DebugGrantResearch", &MainMenuUiController::DebugGrantResearch);
}

// ---- life

void MainMenuUiController::OnEnable() {
    // Goes through ShowNickname and not SetNickname, so opening the menu never writes the save.
    if (auto* progress = Session::PlayerProgressSystem::Instance()) ShowNickname(progress->GetPlayername());
    for (auto& field : nicknameFields)
        if (auto* f = field.Get()) f->onEndEdit.AddListener({this, &MainMenuUiController::NicknameEdited});
    // Old options are cleared first, so enabling the menu again does not list the difficulties
    // twice. The names go in by the order of difficultyOptions, which makes a dropdown index an
    // index into that vector too.
    if (auto* dropdown = difficultyDropdown.Get()) {
        dropdown->ClearOptions();
        std::vector<std::string> names;
        for (const auto& option : difficultyOptions) names.push_back(option.DifficultyName);
        dropdown->AddOptions(names);
        dropdown->onValueChanged.AddListener({this, &MainMenuUiController::OnDifficultyChanged});
    }
    // Checks the first entry at once: with no difficulties configured, this logs the invalid index
    // 0.
    OnDifficultyChanged(0);
    using Orvane::Input::CursorManager;
    using Orvane::Input::CursorStateLayer;
    // Switches these four cursor layers off whenever the menu is enabled; OnDisable does not
    // switch them back on.
    for (auto layer : {CursorStateLayer::Game, CursorStateLayer::Task, CursorStateLayer::PauseMenu, CursorStateLayer::LoadingScreen})
        CursorManager::SetLayerActive(layer, false);
    // The handler takes no argument and reads clientGameCodeField itself, so whoever raises this
    // event must have the code in that field beforehand.
    EventBus::Subscribe(BusEvent::JoinRoomByCode, {this, &MainMenuUiController::StartGameAsClient});
}

// Mirrors the subscriptions of OnEnable one for one. A listener added there needs its removal
// here, or it would stay attached while the menu is disabled.
void MainMenuUiController::OnDisable() {
    if (auto* dropdown = difficultyDropdown.Get())
        dropdown->onValueChanged.RemoveListener({this, &MainMenuUiController::OnDifficultyChanged});
    for (auto& field : nicknameFields)
        if (auto* f = field.Get()) f->onEndEdit.RemoveListener({this, &MainMenuUiController::NicknameEdited});
    EventBus::Unsubscribe(BusEvent::JoinRoomByCode, {this, &MainMenuUiController::StartGameAsClient});
}

void MainMenuUiController::Update() {
    if (auto* maps = Orvane::Input::InputManager::Maps(); maps && maps->UI.Navigate && maps->UI.Navigate->WasPerformedThisFrame())
        OnControllerMovement();
    // The fields always show the name the game will use (the progress supplies one when empty).
    auto* progress = Session::PlayerProgressSystem::Instance();
    if (!progress) return;
    // Catches a name that changed outside the fields. If the player clears the field,
    // NicknameEdited stores an empty currentNickname; once the progress answers with a supplied
    // name, the two differ and the fields are refreshed. While they are equal nothing is touched,
    // so half-typed text is not overwritten each frame.
    const std::string name = progress->GetPlayername();
    if (name != currentNickname) ShowNickname(name);
}

// ---- the nickname

void MainMenuUiController::SetNickname(const std::string& nickname) {
    // The fields are set before the equality check below, so a field showing other text is
    // corrected even when the name itself is unchanged. Setting without notification keeps this
    // from being reported as an edit by the player.
    for (auto& field : nicknameFields)
        if (auto* f = field.Get()) f->SetTextWithoutNotify(nickname);
    if (nickname == currentNickname) return;
    currentNickname = nickname;
    if (auto* progress = Session::PlayerProgressSystem::Instance()) progress->SetPlayername(nickname);
}

// Shows the name the game will use without writing it: only the player's own edit changes the
// saved name (a run's --nickname, or a generated one, stays out of the save).
void MainMenuUiController::ShowNickname(const std::string& nickname) {
    for (auto& field : nicknameFields)
        if (auto* f = field.Get()) f->SetTextWithoutNotify(nickname);
    currentNickname = nickname;
}

// Runs when an edit ends in one of the nickname fields. An edit that ends with the same text stops
// here and does not write the progress.
void MainMenuUiController::NicknameEdited(const std::string& text) {
    if (text == currentNickname) return;
    currentNickname = text;
    if (auto* progress = Session::PlayerProgressSystem::Instance()) progress->SetPlayername(text);
}

// Only checks the index: valid values run from 0 to one less than the number of options, so three
// options accept 0, 1 and 2. Nothing is stored.
void MainMenuUiController::OnDifficultyChanged(int index) {
    if (index < 0 || index >= static_cast<int>(difficultyOptions.size()))
        engine::Debug::LogError("Invalid difficulty index: " + std::to_string(index), this);
}

// ---- the ways into a game

void MainMenuUiController::OnJoinRoomSubmit(const std::string&) { StartGameAsClient(); }

void MainMenuUiController::StartGameAsClient() {
    // A missing field counts as empty text, which the check below turns away like other text that
    // is no room code.
    const std::string typed = clientGameCodeField.Get() ? clientGameCodeField.Get()->text() : std::string();
    // Only a room code reaches the session; never an empty one.
    const std::optional<std::string> code = JoinCode::Check(typed);
    if (!code) {
        engine::Debug::LogWarning("Not a room code; nothing joined", this);
        return;
    }
    // The code is the only key to a private game: a release run does not log it.
    const bool release = AppConstants::RunMode() == AppConstants::RunModeType::Release;
    DebugHelper::VobranPrint("Joining Game to roomcode " + (release ? std::string("<code>") : *code));
    // The code is copied into the closure because it runs after the zoom, when this method's
    // locals are gone.
    ZoomThen(false, [code = *code] { ::SceneStateManager::EnterGame(false, false, code, 0, nullptr, LoadingType::Launch); });
}

// Without a zoom controller the action runs immediately, so a menu lacking the effect can still
// start a game. While a zoom is already running the controller refuses the new action and drops
// it, so a second click on a way in does not start a second game. Its answer is not looked at
// here.
void MainMenuUiController::ZoomThen(bool hangar, std::function<void()> enter) {
    auto* zoom = launchZoomController.Get();
    if (!zoom)
        enter();
    else if (hangar)
        zoom->ZoomInHangar(std::move(enter));
    else
        zoom->ZoomIn(std::move(enter));
}

void MainMenuUiController::PublicMatchStart() {
    DebugHelper::VobranPrint("-");
    ZoomThen(false, [] { ::SceneStateManager::EnterQuickPublicGame(0, nullptr, LoadingType::Launch); });
}

void MainMenuUiController::PrivateMatchStart() {
    DebugHelper::VobranPrint("-");
    ZoomThen(false, [] { ::SceneStateManager::EnterGame(true, true, std::string(), 0, nullptr, LoadingType::Launch); });
}

void MainMenuUiController::StartTutorial() { StartCoroutine(TutorialAfterDelay()); }

// Waits 0.3 seconds before the hangar zoom begins. The wait is a coroutine of this component, so
// the menu keeps running meanwhile.
engine::Routine MainMenuUiController::TutorialAfterDelay() {
    co_yield engine::WaitForSeconds(0.3f);
    // A copy of the reference goes into the closure, which therefore does not need this controller
    // once the zoom ends. The mission is looked up only at that moment. The room code is the
    // tutorial prefix followed by a newly created code, made when the closure runs.
    engine::Ref<Session::MissionSettingsSO> mission = tutorialMissionSettings;
    ZoomThen(true, [mission] {
        ::SceneStateManager::EnterGame(true, true, std::string(JoinCode::kTutorialPrefix) + RoomCode::Create(6), 0,
                                       mission.Get(), LoadingType::Hangar);
    });
}

// ---- tabs and sub-views

void MainMenuUiController::ShowHostTabSubview() {
    // Opening the tab that is already open does nothing, so the opened event fires once per
    // change. currentTab is set before the event, so a listener that reads it or calls back in
    // already finds the new tab.
    if (currentTab == MainMenuTabs::Host) return;
    if (auto* view = hostTabSubview.Get()) view->Show();
    currentTab = MainMenuTabs::Host;
    onHostTabOpened.Invoke();
}

void MainMenuUiController::ShowJoinTabSubview() {
    if (currentTab == MainMenuTabs::Join) return;
    if (auto* view = joinTabSubview.Get()) view->Show();
    currentTab = MainMenuTabs::Join;
    onJoinTabOpened.Invoke();
}

// Hides the views through their common group and not one by one. With no tab open it returns
// early, without hiding anything or raising the event.
void MainMenuUiController::CloseAllTabSubviews() {
    if (currentTab == MainMenuTabs::None) return;
    if (auto* group = rightViewGroup.Get()) group->HideAllViews();
    currentTab = MainMenuTabs::None;
    onAllTabsClosed.Invoke();
}

// Shows or hides the sub-view; on showing it also moves the selection to the host button, so
// keyboard or controller navigation continues inside it. Hiding leaves the selection alone.
void MainMenuUiController::PrivateMatchOpenSubview(bool show) {
    auto* subview = privateMatchSubview.Get();
    if (!subview) return;
    subview->SetActive(show);
    if (!show) return;
    if (auto* events = engine::ui::EventSystem::current()) {
        // Clearing the selection first makes the next call a real change, even if the host button
        // was selected already.
        events->SetSelectedGameObject(nullptr);
        events->SetSelectedGameObject(privateMatchSubviewHostButtonContainer.Get());
    }
}

// With no sub-view set this asks to open, and PrivateMatchOpenSubview then returns without effect.
void MainMenuUiController::PrivateMatchToggleSubview() {
    auto* subview = privateMatchSubview.Get();
    PrivateMatchOpenSubview(!(subview && subview->activeSelf()));
}

// ---- the rest

void MainMenuUiController::RequestQuit() {
    // Quitting happens only inside the confirm callback; the second callback is left empty, so
    // declining runs nothing of this controller.
    KestrumGames::UI::Common::UIPopupManager::ShowConfirmPopup(
        LocalizationUtilities::Translate(std::string("generic_quit_question_title")),
        LocalizationUtilities::Translate(std::string("generic_quit_question_body")), [] { ::SceneStateManager::QuitToDesktop(); },
        {}, 0);
}

void MainMenuUiController::OpenDiscordInvite() {
    const std::string url = PERMANENT_DISCORD_INVITE;
    // The slash after the host is part of the compared prefix. Without it, a longer host name that
    // merely starts with the community host would match too.
    const std::string https = std::string("https://") + CommunityHost + "/";
    if (url.compare(0, https.size(), https) != 0) {
        engine::Debug::LogWarning("The community link is not on the community host; not opened", this);
        return;
    }
    engine::platform::Browser::OpenURL(url);
}

// Called from Update on navigation input. If something is selected, the event system moves the
// selection and this returns; if nothing is, navigation has no starting point, so the play button
// is selected.
void MainMenuUiController::OnControllerMovement() {
    auto* events = engine::ui::EventSystem::current();
    if (events && events->currentSelectedGameObject()) return;
    engine::Debug::LogError("Current Selected is NULL: Play selected", this);
    if (auto* play = playButtonController.Get()) play->Select();
}

void MainMenuUiController::ActiveExitGameButtonIfPossible() {
    // A desktop game always offers its way out.
    if (auto* exit = exitButtonGO.Get()) exit->SetActive(true);
    if (auto* prompt = promptToQuitKeybindingGO.Get()) prompt->SetActive(true);
}

// Checks the run again although Methods hides the name outside debug runs, because the method is
// public and can also be called directly.
void MainMenuUiController::DebugGrantResearch() {
    if (!IsDebugRun()) return;
    if (auto* progress = Session::PlayerProgressSystem::Instance()) progress->AddResearch(10000000);
}

} // namespace Orvane::Frontend

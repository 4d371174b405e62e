#pragma once
// The main menu: the player's nickname, the ways into a game (a public match, a private one as
// host, joining by room code, the tutorial), the host and join tabs, the quit prompt and the
// community link. Every way in first plays the launch zoom, then asks the scene flow.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Dropdown;
class InputField;
} // namespace engine::ui
namespace KestrumGames::UI::Common {
class AnimatedButtonController;
class ViewUIController;
} // namespace KestrumGames::UI::Common
namespace Orvane::UICommon {
class ViewGroupUIController;
} // namespace Orvane::UICommon
namespace Orvane::Session {
class MissionSettingsSO;
} // namespace Orvane::Session

namespace Orvane::Frontend {

class MainMenuLaunchZoomController;

class MainMenuUiController : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenuUiController)

public:
    enum class MainMenuTabs : std::int32_t { None = 0, Host = 1, Join = 2 };
    struct DifficultySetting {
        std::string DifficultyName;
        engine::Ref<Session::MissionSettingsSO> MissionSettings;
        void Reflect(engine::FieldVisitor& v);
    };
    // Opened only when it is an https address on the community host.
    static constexpr const char* PERMANENT_DISCORD_INVITE = "https://community.orvane.game/invite";
    static constexpr const char* CommunityHost = "community.orvane.game";

    engine::Ref<UICommon::ViewGroupUIController> rightViewGroup;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> hostTabSubview;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> joinTabSubview;
    engine::Ref<engine::GameObject> privateMatchButtonContainer;
    engine::Ref<engine::GameObject> privateMatchSubview;
    engine::Ref<engine::GameObject> privateMatchSubviewHostButtonContainer;
    engine::EventList<> onHostTabOpened, onJoinTabOpened, onAllTabsClosed;
    std::string currentNickname;
    std::vector<engine::Ref<engine::ui::InputField>> nicknameFields;
    engine::Ref<engine::ui::InputField> clientGameCodeField;
    engine::Ref<Session::MissionSettingsSO> tutorialMissionSettings;
    engine::Ref<engine::ui::Dropdown> difficultyDropdown;
    std::vector<DifficultySetting> difficultyOptions;
    engine::Ref<MainMenuLaunchZoomController> launchZoomController;
    engine::Ref<KestrumGames::UI::Common::AnimatedButtonController> playButtonController;
    engine::Ref<engine::GameObject> exitButtonGO;
    engine::Ref<engine::GameObject> promptToQuitKeybindingGO;
    MainMenuTabs currentTab = MainMenuTabs::None;

    void SetNickname(const std::string& nickname);
    void OnDifficultyChanged(int index);
    void StartGameAsClient();
    void OnJoinRoomSubmit(const std::string& code);
    void PublicMatchStart();
    void PrivateMatchStart();
    void StartTutorial();
    void ShowHostTabSubview();
    void ShowJoinTabSubview();
    void CloseAllTabSubviews();
    void PrivateMatchOpenSubview(bool show);
    void PrivateMatchToggleSubview();
    void RequestQuit();
    void OpenDiscordInvite();
    void OnControllerMovement();
    void ActiveExitGameButtonIfPossible();
    // Only in a debug run: it would otherwise hand out research for free.
    void DebugGrantResearch();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Every way in plays the launch zoom first (the hangar's for the tutorial).
    void ZoomThen(bool hangar, std::function<void()> enter);
    void ShowNickname(const std::string& nickname);
    void NicknameEdited(const std::string& text);
    engine::Routine TutorialAfterDelay();
};

} // namespace Orvane::Frontend

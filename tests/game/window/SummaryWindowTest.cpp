// The mission summary in a window: two games finish a mission, the host sees its result drawn
// over the ship and its merits' rewards fly to the research counter, moves the focus with the
// keyboard and the gamepad, and a mouse click on "Play again" takes both crews into the next
// room's lobby.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/RewardFlyTo.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/SceneStateManager.h"
#include "game/player/PlayerSystem.h"
#include "game/ui/MissionResults.h"
#include "game/uicommon/ViewUIController.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

namespace {

using Orvane::UI::MissionResultsUIController;

// The size CapturingWindow opens.
constexpr int kSummaryWidth = 320, kSummaryHeight = 180;

// The pieces of the main scene a summary needs on a peer besides the session peers' own: scene
// states (play again enters the next room's game state), and for the peer with the window its
// event system.
void AddMainScenePieces(session_test::Peers& p, int i, bool window) {
    p.In(i, [&] {
        auto* states = engine::GameObject::Create("SceneStateManager")->AddComponent<SceneStateManager>();
        // Each entry sets just its state and turns pool clearing off; nothing else in the list is
        // filled here.
        for (auto state : {SceneStateManager::SceneStateType::Menu, SceneStateManager::SceneStateType::Game}) {
            SceneStateManager::SceneList list;
            list.State = state;
            list.ClearObjectPools = false;
            states->sceneStates.push_back(list);
        }
        // The event system goes only to the peer with the window, since focus, keys, pad and
        // clicks are all tested there.
        if (!window) return;
        engine::Instantiate(engine::AssetDatabase::LoadPrefab("prefabs/EventSystem.prefab.json"));
    });
}

TEST(SummaryWindow, TheHostSeesItsResultAndPlaysAgainWithTheMouseIntoTheNextLobbyOnBothPeers) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    // Declared before the display environment and the peers, so it is destroyed after them and the
    // leak checker stays paused while their worlds and the window are torn down.
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    // Only the first peer opens a window.
    engine::platform::WindowSystem* windows = nullptr;
    // Both pointers are filled through the options' set-up callback, which keeps references to
    // them, so they must outlive the peers and are declared first. The callback acts on the first
    // world it is given and returns at once for later ones.
    engine::gl::GlRenderer* renderer = nullptr;
    testkit::ClusterOptions options = window_test::CapturingWindow(renderer, why, &windows);
    session_test::Peers p(2, options);
    // The renderer can only be judged after the peers exist, because building their worlds is what
    // opens the window.
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    AddMainScenePieces(p, 0, true);
    AddMainScenePieces(p, 1, false);
    // Steps the whole cluster, so both peers advance together even when only the host's window is
    // being looked at.
    auto frames = [&](int n) { p.c.Step(n); };
    auto framesUntil = [&](const std::function<bool()>& done) { return p.c.StepUntil(done, 600); };

    ASSERT_TRUE(p.HostAndJoin(2));
    // Kept now because playing again changes the session; the last check compares each peer's room
    // name with this one.
    const std::string firstRoom = p.Code(0);
    ASSERT_TRUE(framesUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 2u; }));
    p.In(0, [&] { p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
    ASSERT_TRUE(framesUntil([&] { return p.AllIn(1); }));
    p.In(0, [&] { p.Manager(0)->MissionTimeReached(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(3); }, 60 * 10));

    auto* results = p.In(0, [] { return engine::FindObjectOfType<MissionResultsUIController>(true); });
    ASSERT_NE(results, nullptr);
    auto* counter = p.In(0, [] { return engine::FindObjectOfType<Orvane::Frontend::UIDoober::UIDooberTarget>(true); });
    ASSERT_NE(counter, nullptr) << "the results carry the research counter's reward target";
    int impacts = 0;
    // Listening starts before the wait for the view, so a reward that lands while the summary is
    // still opening is counted too.
    p.In(0, [&] { counter->OnImpact.AddListener(engine::Unowned([&] { ++impacts; })); });
    auto* view = p.In(0, [&] { return results->GetComponentInParent<KestrumGames::UI::Common::ViewUIController>(); });
    ASSERT_NE(view, nullptr) << "the results sit on the summary's view";
    // Shown and no longer showing: the frames compared below should differ by the hidden text, not
    // by a view still on its way in.
    ASSERT_TRUE(p.c.StepUntil(
        [&] { return p.In(0, [&] { return results->isActiveAndEnabled() && view->IsShown && !view->IsShowing; }); }, 600))
        << "the summary's view never finished showing";
    auto* landed = p.In(0, [&] { return results->successTxt.Get(); });
    ASSERT_NE(landed, nullptr);
    EXPECT_TRUE(p.In(0, [&] { return landed->activeInHierarchy() && !results->failureTxt->activeInHierarchy(); }));
    EXPECT_EQ(p.In(0, [&] { return landed->GetComponent<engine::ui::TextComponent>()->text(); }), "Landed safely");

    // The result text is drawn: its area of the frame changes when it is hidden.
    frames(3);
    // Answers an empty vector when there is no frame, because a fatal assertion cannot be used in
    // a lambda that returns a value. The size checks below then stop the test before any pixel is
    // indexed.
    auto pixels = [&](const std::string& name) {
        auto frame = p.In(0, [&] { return renderer->lastFrame(); });
        EXPECT_TRUE(frame);
        if (!frame) return std::vector<engine::Color32>{};
        window_test::KeepFrame(*frame, name);
        return frame->GetPixels32();
    };
    const auto shown = pixels("Summary landed");
    p.In(0, [&] { landed->SetActive(false); });
    frames(3);
    const auto hidden = pixels("Summary landed, result hidden");
    p.In(0, [&] { landed->SetActive(true); });
    ASSERT_EQ(shown.size(), size_t(kSummaryWidth * kSummaryHeight));
    ASSERT_EQ(hidden.size(), shown.size());
    // Corner 0 is the lower left and corner 2 the upper right. Their y serves directly as the row
    // index, so rows count from the bottom, unlike the mouse's window points.
    const auto area = p.In(0, [&] { return engine::ui::RectTransform::Of(landed->transform())->GetWorldCorners(); });
    size_t changed = 0, inside = 0;
    // Clamped to the frame, so a text area reaching past an edge never indexes outside the pixels.
    for (int y = std::max(0, int(area[0].y)); y < std::min(kSummaryHeight, int(area[2].y)); ++y)
        for (int x = std::max(0, int(area[0].x)); x < std::min(kSummaryWidth, int(area[2].x)); ++x) {
            ++inside;
            const auto a = shown[size_t(y * kSummaryWidth + x)], b = hidden[size_t(y * kSummaryWidth + x)];
            // The three channel differences are summed: 8 + 8 + 8 = 24 does not count as a change,
            // 9 + 8 + 8 = 25 does.
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++changed;
        }
    ASSERT_GT(inside, 0u);
    // More than 2 % of the area must change: for 100 x 20 = 2000 pixels the bound is 40, so 41 are
    // needed.
    EXPECT_GT(changed, inside / 50) << changed << " of " << inside << " pixels of the result's area";

    EXPECT_TRUE(p.c.StepUntil([&] { return impacts > 0; }, 900)) << "no merit's rewards reached the research counter";

    // The leader's focus starts on "Play again"; the arrows and the pad move it along the row.
    auto* again = p.In(0, [&] { return results->summaryNextButton.Get(); });
    ASSERT_NE(again, nullptr);
    // Null means no event system or nothing selected. Null also differs from the button, which is
    // why the left arrow's result is checked against both.
    auto selected = [&] {
        return p.In(0, [] {
            auto* events = engine::ui::EventSystem::current();
            return events ? events->currentSelectedGameObject() : nullptr;
        });
    };
    const Uint32 window = p.In(0, [&] { return SDL_GetWindowID(windows->window().sdlWindow()); });
    ASSERT_TRUE(framesUntil([&] { return selected() == again; })) << "the leader's focus is not on Play again";
    window_test::PressKey(window, SDL_SCANCODE_LEFT, frames);
    EXPECT_NE(selected(), again) << "the left arrow moves the focus";
    EXPECT_NE(selected(), nullptr);
    // Declared after the peers, so if an assertion ends the test early its destructor still
    // unplugs the pad before the window system goes.
    window_test::VirtualPad pad;
    ASSERT_TRUE(pad.Attach(framesUntil)) << "no virtual gamepad: " << SDL_GetError();
    // This proves something only because the left arrow has just moved the focus off the button.
    pad.Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, frames);
    EXPECT_EQ(selected(), again) << "the pad's right brings it back";
    EXPECT_TRUE(p.In(1, [] {
        auto* follower = engine::FindObjectOfType<MissionResultsUIController>(true);
        return follower && follower->isActiveAndEnabled() && !follower->summaryNextButton->activeSelf();
    })) << "a crewmate has no Play again";

    // Flips y to the mouse's top-left origin: corners at y 20 and 40 give 180 - 30 = 150.
    const SDL_Point at = p.In(0, [&] { return window_test::MiddleOf(again->transform(), kSummaryHeight); });
    window_test::ClickAt(window, at.x, at.y, frames);
    EXPECT_TRUE(p.In(0, [&] { return p.Manager(0)->IsPlayingAgain; })) << "the click did not ask to play again";

    // Both crews reach the lobby of the next room.
    auto inNextLobby = [&](int i) {
        // During the change of rooms the manager, its runner or the active state may be absent, so
        // each is tested and a gap reads as "not yet". The room name must differ too, or the first
        // room's lobby state would also pass.
        return p.In(i, [&] {
            auto* gm = Orvane::Session::GameManager::Instance();
            auto* runner = gm && gm->IsValid() ? gm->Runner() : nullptr;
            auto* state = gm && Orvane::Mission::MatchMachine(gm) ? Orvane::Mission::MatchMachine(gm)->ActiveState() : nullptr;
            return runner && runner->SessionInfo().IsValid() && runner->SessionInfo().Name() != firstRoom && state &&
                   state->StateId() == 0;
        });
    };
    // Both peers must be there in the same step, within 3600 steps.
    EXPECT_TRUE(p.c.StepUntil([&] { return inNextLobby(0) && inNextLobby(1); }, 60 * 60))
        << "not both in the next room's lobby";
    // Unplugged by hand while the window system still runs; the destructor's second call then does
    // nothing.
    pad.Detach();
}

} // namespace

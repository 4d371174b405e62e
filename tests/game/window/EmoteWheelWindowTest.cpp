// The crew's HUD in a window, played with the devices' events: the host holds the emote key,
// points the mouse at a slot of the wheel and lets go, and the other game sees the host's ape
// play that emote; the wheel's help slot asks the crew for help. The host aims at a station:
// the prompt stands over it on screen. Last, a gamepad's trigger and stick pick another emote.
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/EmoteSo.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/hud/EmoteWheelUIController.h"
#include "game/hud/HelpRequests.h"
#include "game/hud/InteractableUIController.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerSystem.h"
#include "game/presentation/GameUtilities.h"
#include "tests/game/window/StationRows.h"
#include "tests/game/window/PlayTest.h"
#include "tests/game/window/WindowSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWheelWidth = 640, kWheelHeight = 360;

using Orvane::Hud::EmoteWheelLauncher;
using Orvane::Hud::EmoteWheelUIController;

TEST(EmoteWheelWindow, HoldingTheEmoteKeyAndPointingPlaysTheEmoteForTheCrewAndThePromptFollowsTheStation) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    engine::gl::GlRenderer* renderer = nullptr;
    engine::platform::WindowSystem* windows = nullptr;
    testkit::ClusterOptions options = window_test::CapturingWindow(renderer, why, &windows, kWheelWidth, kWheelHeight);
    session_test::Peers p(2, options);
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    window_test::AddPlayerDevices(p, 0);
    // The main scene's delayed actions, with which a second emote follows the first.
    p.In(0, [] { engine::GameObject::Create("GameUtilities")->AddComponent<Orvane::Presentation::GameUtilities>(); });
    ASSERT_TRUE(p.HostAndJoin(2));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 2u; }, 900));
    p.In(0, [&] { p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(1); }, 600));

    const Uint32 window = SDL_GetWindowID(windows->window().sdlWindow());
    std::unique_ptr<window_test::PlayTest> play;
    window_test::SdlInput in(window, [&](int n) { play->Frames(n); });
    play = std::make_unique<window_test::PlayTest>(p, 0, in, kWheelWidth, kWheelHeight);
    auto& t = *play;
    const auto host = p.In(0, [&] { return p.Net(0)->LocalPlayer(); });
    // The other game's copy of the host's ape, and the emote its animator plays.
    auto emoteSeenByTheOther = [&] {
        return p.In(1, [&] {
            auto* ape = PlayerSystem::Instance()->GetPlayer(host);
            auto* animator = ape && ape->AnimatorController() ? ape->AnimatorController()->AnimatorComponent() : nullptr;
            return animator ? animator->GetInteger("EmoteType") : -1;
        });
    };
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([] { return EmoteWheelLauncher::Instance() && EmoteWheelLauncher::Instance()->emotesEnabled; }); }, 600))
        << "the host's ape can never emote";
    ASSERT_EQ(emoteSeenByTheOther(), 0);

    // Held open: the wheel shows, and the mouse to the right of its centre picks slot 2.
    in.Key(SDL_SCANCODE_B, true);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([] { return EmoteWheelLauncher::Instance()->IsEmoteWheelShowing(); }); }, 60))
        << "holding B does not open the wheel";
    auto* wheel = t.Here([] { return engine::FindObjectOfType<EmoteWheelUIController>(); });
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(t.Here([] { return EmoteWheelLauncher::Instance()->currentWheelState; }), EmoteWheelLauncher::EmoteWheelState::HeldOpen);
    const engine::Vector2 centre = t.Here([&] {
        return engine::Vector2(wheel->wheelBackgroundImage->transform()->position().x, wheel->wheelBackgroundImage->transform()->position().y);
    });
    auto* chosen = t.Here([&] { return wheel->GetEmoteForIndex(2); });
    ASSERT_NE(chosen, nullptr);
    // The freed pointer is first put in the middle of the window; then the player moves it
    // (SDL counts window rows from the top, the screen from the bottom).
    t.Frames(10);
    in.MouseTo(int(centre.x) + 60, kWheelHeight - int(centre.y));
    t.Frames(2);
    in.MouseTo(int(centre.x) + 120, kWheelHeight - int(centre.y));
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return wheel->selectedEmote.Get() == chosen; }); }, 60))
        << "pointing right of the centre does not select the right slot: " << t.Here([&] {
               const auto corners = engine::ui::RectTransform::Of(wheel->wheelBackgroundImage->transform())->GetWorldCorners();
               const auto cursor = Orvane::Input::InputManager::CursorPosition();
               auto* selected = wheel->selectedEmote.Get();
               return "cursor (" + std::to_string(cursor.x) + ", " + std::to_string(cursor.y) + "), wheel from (" +
                      std::to_string(corners[0].x) + ", " + std::to_string(corners[0].y) + ") to (" + std::to_string(corners[2].x) +
                      ", " + std::to_string(corners[2].y) + "), device " +
                      std::to_string(int(Orvane::Input::InputManager::CurrentActualDeviceType())) + ", selected " +
                      (selected ? selected->name() : std::string("none"));
           });
    t.Frames(3);
    if (auto frame = renderer->lastFrame()) window_test::KeepFrame(*frame, "Emote wheel held open");
    EXPECT_EQ(t.Here([&] { return wheel->emoteNameLabel->text(); }), "Thumbs up");

    in.Key(SDL_SCANCODE_B, false);
    const int wanted = int(t.Here([&] { return chosen->emoteAnimation; }));
    ASSERT_TRUE(t.FramesUntil([&] { return emoteSeenByTheOther() == wanted; }, 180))
        << "the other game never saw the host's ape play the emote";
    EXPECT_FALSE(t.Here([] { return EmoteWheelLauncher::Instance()->IsEmoteWheelShowing(); })) << "releasing B closes the wheel";
    EXPECT_EQ(t.Here([&] { return wheel->lastUsedEmote.Get(); }), chosen);

    // The help slot below the centre: the emote plays and the crew is asked for help.
    auto helpMarkers = [&] {
        return p.In(1, [&] {
            int n = 0;
            for (auto* marker : engine::FindObjectsOfType<Orvane::Hud::HelpRequestComponent>())
                n += marker->Requester.Get() == host;
            return n;
        });
    };
    ASSERT_EQ(helpMarkers(), 0);
    in.Key(SDL_SCANCODE_B, true);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([] { return EmoteWheelLauncher::Instance()->IsEmoteWheelShowing(); }); }, 60));
    t.Frames(10);
    in.MouseTo(int(centre.x), kWheelHeight - int(centre.y) + 60);
    t.Frames(2);
    in.MouseTo(int(centre.x), kWheelHeight - int(centre.y) + 120);
    const int helpSlot = t.Here([&] { return wheel->indexOfHelpOption; });
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return wheel->GetIndexForEmote(wheel->selectedEmote.Get()) == helpSlot; }); }, 60))
        << "pointing below the centre does not select the help slot";
    in.Key(SDL_SCANCODE_B, false);
    ASSERT_TRUE(t.FramesUntil([&] { return helpMarkers() == 1; }, 240)) << "the help slot raised no help marker for the crew";

    // The prompt over the station the hands aim at, where the station stands on screen.
    auto* station = t.Here([] {
        auto* go = engine::GameObject::Find("WiringStation");
        return go ? go->GetComponent<Orvane::Interactable::Interactable>() : nullptr;
    });
    ASSERT_NE(station, nullptr);
    ASSERT_TRUE(t.Deal(station));
    auto* prompt = t.Here([] { return engine::FindObjectOfType<Orvane::Hud::InteractableUIController>(); });
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(t.Here([&] { return prompt->interactableUI->gameObject()->activeInHierarchy(); }));
    ASSERT_TRUE(window_test::StandAndAim(t, station->gameObject())) << "the hands never aimed at the station";
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return prompt->interactableUI->gameObject()->activeInHierarchy(); }); }, 30))
        << "no prompt over the targeted station";
    t.Frames(3);
    if (auto frame = renderer->lastFrame()) window_test::KeepFrame(*frame, "Prompt over the station");
    t.Here([&] {
        auto* camera = engine::render::Camera::main();
        const engine::Vector3 at = camera->WorldToScreenPoint(station->GetUIAttachPosition());
        const engine::Vector3 shown = prompt->interactableUI->position();
        EXPECT_NEAR(shown.x, at.x, 2.0f);
        EXPECT_NEAR(shown.y, at.y, 2.0f);
    });

    // With a gamepad: the left trigger holds the wheel open and a stick picks the slot.
    ASSERT_TRUE(in.AttachPad()) << "no virtual gamepad: " << SDL_GetError();
    auto* left = t.Here([&] { return wheel->GetEmoteForIndex(6); });
    ASSERT_NE(left, nullptr);
    // A virtual pad's trigger rests at the bottom of its axis.
    in.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1.0f);
    t.Frames(30);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([] { return !EmoteWheelLauncher::Instance()->IsEmoteWheelShowing(); }); }, 60));
    in.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([] { return EmoteWheelLauncher::Instance()->IsEmoteWheelShowing(); }); }, 120))
        << "the left trigger does not open the wheel";
    in.PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, -1.0f);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return wheel->selectedEmote.Get() == left; }); }, 120))
        << "the stick to the left does not select slot 6";
    in.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1.0f);
    in.PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    const int thumbsDown = int(t.Here([&] { return left->emoteAnimation; }));
    ASSERT_TRUE(t.FramesUntil([&] { return emoteSeenByTheOther() == thumbsDown; }, 240))
        << "the other game never saw the emote picked with the gamepad (it sees " << emoteSeenByTheOther() << "; "
        << t.Here([&] {
               auto* ape = Player::PlayerController::Local();
               auto* animator = ape->AnimatorController();
               const auto move = ape->MoveInput();
               auto* last = wheel->lastUsedEmote.Get();
               return std::string("emote ok ") + (animator->isEmoteOk() ? "yes" : "no") + ", move (" + std::to_string(move.x) +
                      ", " + std::to_string(move.y) + "), last " + (last ? last->name() : "none") + ", own " +
                      std::to_string(animator->AnimatorComponent()->GetInteger("EmoteType"));
           })
        << ")";
}

} // namespace

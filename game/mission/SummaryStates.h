#pragma once
// The end of a mission. The summary transition (state 2) plays on every peer: the win or
// loss cinematic, the end of every room's environment, and the master client moving the crew
// (out of sight after a win, onto the loss map's places after a loss), then on to the summary.
// The summary (state 3) has the master client hand out the accolades, pose the crew for a
// win, and give every player back control and their own summary.
//
// Every networked write and every move of the crew is the master client's; places are taken
// from the map data by a player's position in the crew, wrapping when there are fewer places
// than players.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/netfsm/StateBehaviour.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::ui {
class Image;
} // namespace engine::ui
namespace KestrumGames::Tweens {
class Sequence;
} // namespace KestrumGames::Tweens
namespace KestrumGames::UI::Common {
class UIAnimationBaseAsset;
} // namespace KestrumGames::UI::Common
namespace Orvane::UICommon {
class ViewGroupUIReferenceAsset;
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon

namespace Orvane::Core {
class IShipCinematicSequence;
} // namespace Orvane::Core

namespace Orvane::Mission {

class SummaryStateTransitionBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SummaryStateTransitionBehaviour)
public:
    // ---- authored
    // Its views are all hidden when the transition starts.
    engine::Ref<UICommon::ViewGroupUIReferenceAsset> pauseMenuGroup;
    // Each implements IShipCinematicSequence; an absent one is skipped.
    engine::Ref<engine::Behaviour> victorySeatedSequence;
    engine::Ref<engine::Behaviour> victoryDeadSequence;
    engine::Ref<engine::Behaviour> defeatSequence;
    // The camera shown before the fade (a virtual camera), enabled until the state is left.
    engine::Ref<engine::Behaviour> preFadeOutCamera;
    // The fade to black: the animation played on the full-screen image. Without either the
    // transition goes straight from the cinematic to the clean-up.
    engine::Ref<engine::ui::Image> fullScreenFadeOutObject;
    engine::Ref<KestrumGames::UI::Common::UIAnimationBaseAsset> fadeToBlackAnim;
    float waitSecondsAfterFadeOut = 0;
    float waitSecondsAfterSpawns = 1;
    float floatVelocity = 0.3f;
    float minRotationVelocity = -0.5f;
    float maxRotationVelocity = 0.5f;
    engine::Ref<engine::Transform> outOfBoundsJailSpawnPoint;
    engine::EventList<> onEnterState;

    engine::Coroutine SummaryTransitionCoroutine;
    // The running fade; the results screen completes it when it fades in.
    std::shared_ptr<KestrumGames::Tweens::Sequence> FadeToBlackSequence;
    bool IsFadeFinished() const { return fadeFinished; }

    // Every active interactable of the scene is reset.
    static void ResetAllInteractables();

    void OnEnterState() override;
    void OnEnterStateRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    Core::IShipCinematicSequence* chosenSequence() const;
    engine::Routine PerformTransition();
    bool fadeFinished = false;
};

// Step of the shared summary screen.
enum class SummaryViewState : std::uint8_t { Intro = 0, Research = 1, Difficulty = 2 };

class SummaryStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SummaryStateBehaviour)
public:
    // Whether the crew won the mission that led here. Written by the master client before
    // the summary passage; networked so that every peer takes the same map data and mood.
    engine::net::Networked<bool> crewWin{this, "crewWin", false};
    // The shared screen's step and the master client's research page, destination and
    // selected item, mirrored by the other peers. Only the state authority writes them.
    engine::net::Networked<SummaryViewState> ViewState{this, "ViewState", SummaryViewState::Intro};
    engine::net::Networked<std::uint8_t> ResearchViewState{this, "ResearchViewState", 0};
    engine::net::Networked<std::uint8_t> DifficultyNdx{this, "DifficultyNdx", 0};
    engine::net::Networked<std::uint8_t> ResearchViewItemSelectNdx{this, "ResearchViewItemSelectNdx", 0};

    // The results screen's next button: the crew plays again (the master client only).
    bool HandleNext();
    // The results screen's back button: nothing to go back to.
    void HandlePrevious() {}
    // The stepped screen: Intro -> Research (the crew loses control) -> Difficulty -> play
    // again; back steps return control at Intro. State authority only.
    bool HandleNextLegacy();
    void HandlePreviousLegacy();

    // The summary screen, shown on every peer when the summary starts.
    engine::Ref<UICommon::ViewUIReferenceAsset> summaryView;
    engine::EventList<> onVictory, onDefeat;
    float secondsBetweenSpawnsAndInputEnabled = 0;
    // The crew in the order the transition placed it (master client).
    std::vector<engine::net::PlayerRef> OrderedPlayerList;

    void OnEnterState() override;
    void OnExitState() override;
    void OnEnterStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    engine::Routine DriveSummaryFlow_MasterClient();
    void SetCrewInputEnabled(bool enabled);
    engine::Coroutine masterSummaryFlowCoroutine;
};

} // namespace Orvane::Mission

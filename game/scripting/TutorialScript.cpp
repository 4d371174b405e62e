/*
 * Plays the tutorial without a person by polling it once a frame. A behaviour that outlives scene
 * loads presses the menu's button, then calls `Act` while a tutorial state manager exists, and
 * asks the application to quit once the manager is gone and the menu is back. `Act` waits for
 * nothing: it looks at the current state, does what can be done now, and leaves the rest to the
 * next frame.
 */
#include "game/scripting/TutorialScript.h"

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/UsableItems.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/session/SceneStateManager.h"
#include "game/stations/match/MatchStations.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/TutorialStateManager.h"

#include <string>

namespace Orvane::Scripting {

using Orvane::Tutorial::TutorialStateManager;
using State = Orvane::Tutorial::TutorialState;

namespace {

// Null while no local player exists, so callers must check before use.
Interactable::PlayerInteractController* LocalHands() {
    auto* ape = ::Player::PlayerController::Local();
    return ape ? ape->GetComponent<Interactable::PlayerInteractController>() : nullptr;
}

// Takes `item` into empty hands (whatever else is held is put down first).
void Take(Orvane::Pickupable::Pickupable* item) {
    // `Act` calls this on every frame of a pickup state, so an item already held or with a pickup
    // under way is left alone and the request isn't repeated.
    auto* hands = LocalHands();
    if (!item || !hands || item->IsHeld() || item->TryingToPickup()) return;
    if (auto* held = hands->HeldPickupable(); held && held != item) {
        // Only the drop happens on this frame; the pickup follows on a later call, when the hands
        // no longer hold the other item.
        hands->DropWhateverIHave();
        return;
    }
    item->Pickup(hands, false);
}

} // namespace

void TutorialPlayerScript::Act() {
    auto* m = TutorialStateManager::Instance();
    auto* tasks = ::TaskSystem::Instance();
    if (!m || !tasks) return;
    switch (m->CurrentState()) {
    case State::StrapInPrompt:
    case State::SeatForLanding:
        // The glow is the tutorial's cue that sitting is wanted now; without it, or once seated,
        // the step does nothing.
        if (auto* chair = m->readyChairInteractable.Get(); chair && chair->ForceGlow && !chair->IsInteracting())
            chair->SeatLocalPlayerForLaunch();
        break;
    case State::ThrottleTask:
    case State::PlanFlight:
    case State::PatchHull:
        // Id 0 means no task. `finished` stops a second completion if the scheduler still shows
        // the task as active on a later frame, and its size is the count reported at the end.
        if (const auto id = m->ActiveTaskId(); id && !finished.count(id) && tasks->GetTask(id).IsActive()) {
            tasks->CompleteTask(id);
            finished.insert(id);
            engine::Debug::Log(engine::Format("TUTORIAL task done id={0}", id));
        }
        break;
    case State::ReflexHammer: Take(m->reflexHammerPickup.Get()); break;
    case State::MedSpray: Take(m->medSprayPickup.Get()); break;
    case State::SprayWiggles:
        // The spray's use on the downed crewmate.
        for (const auto& puppet : m->dummyPlayerPuppets)
            if (auto* local = ::Player::PlayerController::Local(); puppet.IsAlive() && puppet->Downed() && local)
                if (auto* vitals = puppet->playerController.IsAlive() ? puppet->playerController->VitalsController.Get() : nullptr)
                    vitals->HealDowned(local->PlayerRef.Get());
        break;
    case State::Welder: Take(m->welderPickupable.Get()); break;
    default: break;
    }
}

namespace {

class ScriptedTutorial : public engine::Behaviour {
    ENGINE_COMPONENT(ScriptedTutorial)

protected:
    void Update() override {
        SceneStateManager* scenes = SceneStateManager::Instance();
        // A menu still in its first load or in a transition doesn't count, so neither the press
        // nor the quit happens midway through a scene change.
        const bool inMenu = scenes && scenes->CurrentState() == SceneStateManager::SceneStateType::Menu &&
                            !scenes->IsInitialLoad() && !scenes->IsLoadingOrUnloading();
        if (!pressed_) {
            if (!inMenu) return;
            for (auto* button : engine::FindObjectsOfType<engine::ui::Button>())
                if (button->gameObject()->name() == "Tutorial") {
                    engine::Debug::Log("TUTORIAL pressing the menu's tutorial entry");
                    button->onClick.Invoke();
                    pressed_ = true;
                    return;
                }
            return;
        }
        if (auto* m = TutorialStateManager::Instance()) {
            // `last_` starts as `Init`, so `seen_` is what gets a first state of `Init` logged
            // too.
            if (!seen_ || m->CurrentState() != last_) {
                seen_ = true;
                last_ = m->CurrentState();
                engine::Debug::Log("TUTORIAL state " + engine::EnumName(last_));
            }
            player_.Act();
            return;
        }
        // `seen_` keeps the script from quitting in the menu just after the press, before any
        // tutorial has appeared.
        if (seen_ && inMenu && !quit_) {
            quit_ = true;
            engine::Debug::Log(engine::Format("TUTORIAL back in the menu after {0} tasks={1}", engine::EnumName(last_),
                                              player_.TasksFinished()));
            // Leaving from a state other than `Complete` gives exit code 5, which lets a test tell
            // an early end from a finished run.
            engine::Application::Quit(last_ == State::Complete ? 0 : 5);
        }
    }

private:
    TutorialPlayerScript player_;
    bool pressed_ = false, seen_ = false, quit_ = false;
    State last_ = State::Init;
};

} // namespace

void StartScriptedTutorial() {
    auto* go = engine::GameObject::Create("ScriptedTutorial");
    // The script must live through menu, tutorial and menu again; destroyed with the first scene,
    // it would never reach the quit.
    engine::Object::DontDestroyOnLoad(go);
    go->AddComponent<ScriptedTutorial>();
}

} // namespace Orvane::Scripting

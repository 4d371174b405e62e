/*
 * Changes the player's research for a scripted run, once the saved progress has loaded. A
 * temporary object that outlives scene loads checks on each update, applies the amount and the
 * open rooms in one go, then destroys itself.
 */
#include "game/scripting/ScriptedResearchGrant.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerProgress.h"

namespace Orvane::Scripting {

namespace {

class ScriptedResearchGrant : public engine::Behaviour {
    ENGINE_COMPONENT(ScriptedResearchGrant)
public:
    int amount = 0;
    // A negative value leaves the rooms as they are, while 0 closes them all.
    int openRooms = -1;

protected:
    void Update() override {
        auto* progress = Session::PlayerProgressSystem::Instance();
        // The object stays alive and tries again until loading has completed.
        if (!progress || !progress->LoadingTask() || !progress->LoadingTask()->IsCompleted()) return;
        if (amount != 0) progress->AddResearch(amount);
        if (openRooms >= 0) {
            Research::ResearchProgressData research = progress->GetResearchProgress();
            const auto& rooms = Research::ResearchProgressData::Rooms();
            // Rooms beyond the number are closed, not skipped: 2 opens the first two and shuts the
            // rest.
            for (size_t i = 0; i < rooms.size(); ++i) research.*rooms[i].member = static_cast<int>(i) < openRooms;
            progress->SetResearchProgress(research);
            // A match already under way plays with it from now on.
            if (auto* gm = Session::GameManager::Instance(); gm && gm->HasStateAuthority()) gm->RefreshResearchProgress();
        }
        engine::Object::Destroy(gameObject());
    }
};

} // namespace

void StartScriptedResearchGrant(int amount, int openRooms) {
    auto* grant = engine::GameObject::Create("ScriptedResearchGrant");
    engine::Object::DontDestroyOnLoad(grant);
    auto* component = grant->AddComponent<ScriptedResearchGrant>();
    component->amount = amount;
    component->openRooms = openRooms;
}

} // namespace Orvane::Scripting

#include "game/scripting/ScriptedResearchGrant.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/managers/PlayerProgress.h"

namespace Orvane::Scripting {

namespace {

class ScriptedResearchGrant : public engine::Behaviour {
    ENGINE_COMPONENT(ScriptedResearchGrant)
public:
    int amount = 0;

protected:
    void Update() override {
        auto* progress = Orvane::PlayerProgressSystem::Instance();
        if (!progress || !progress->LoadingTask() || !progress->LoadingTask()->IsCompleted()) return;
        progress->AddResearch(amount);
        engine::Object::Destroy(gameObject());
    }
};

} // namespace

void StartScriptedResearchGrant(int amount) {
    auto* grant = engine::GameObject::Create("ScriptedResearchGrant");
    engine::Object::DontDestroyOnLoad(grant);
    grant->AddComponent<ScriptedResearchGrant>()->amount = amount;
}

} // namespace Orvane::Scripting

#pragma once
// Brings the tutorial's dummy crewmates into the game: once the session runs, the host spawns
// one dummy ape per slot at the manager's off-screen marks (input authority with no one, so
// nothing but the puppet's own fixed input moves it) and hands them to the manager, with the
// first one to both of its mishap's routes.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <string>

namespace Orvane::Tutorial {

class TutorialStateManager;

class TutorialPuppetSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(TutorialPuppetSpawner)
public:
    std::string puppetPrefab = "prefabs/TutorialPuppet.prefab.json";
    int puppetCount = 2;
    engine::Ref<TutorialStateManager> manager;

    bool HasSpawned() const { return spawned; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    bool spawned = false;
};

} // namespace Orvane::Tutorial

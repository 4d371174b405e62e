#pragma once
// The tutorial plays on the ship's map: its objects (the state manager, the dummy crewmates,
// their routes and marks) sit under one root that stays inactive in every other game and is
// switched on when the map loads into a tutorial's room.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Orvane::Tutorial {

class TutorialMapSwitch : public engine::Behaviour {
    ENGINE_COMPONENT(TutorialMapSwitch)
public:
    engine::Ref<engine::GameObject> tutorialRoot;

    // Whether this world's session plays in a tutorial's room.
    static bool IsTutorialSession();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

} // namespace Orvane::Tutorial

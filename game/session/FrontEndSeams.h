#pragma once
// The tutorial's seam: the scene flow and the spawner ask whether a tutorial runs. The splash
// and the loading screen are reached through game/core/FrontEndViews.h.
#include "engine/core/Reflect.h"
#include "engine/core/Behaviour.h"

// Present while the tutorial mission runs; the player spawner accepts it in place of an active
// match state. The tutorial's own steps come with the front-end menus.
class TutorialStateManager : public engine::Behaviour {
    ENGINE_COMPONENT(TutorialStateManager)
public:
    // The manager of the loaded scenes (per world), or none.
    static TutorialStateManager* Instance();

protected:
    void Awake() override;
    void OnDestroy() override;
};


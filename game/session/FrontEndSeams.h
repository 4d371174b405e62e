#pragma once
// The front-end and presentation pieces the scene flow talks to, as far as this program
// has them: the brand splash that reports its end, the splash screen told when the first
// menu has loaded and a loading screen that records which variant it shows. Their screens
// come with the menus.
#include "engine/core/Reflect.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

#include <string>

// Raises its finished event `showSeconds` after it starts (0: on its first frame).
class SplashTessikController : public engine::Behaviour {
    ENGINE_COMPONENT(SplashTessikController)

public:
    float showSeconds = 0;
    // Per world.
    static engine::Event<>& OnTessikSplashFinishedEvent();
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    float shown_ = 0;
    bool finished_ = false;
};

class SplashScreenUiController : public engine::Behaviour {
    ENGINE_COMPONENT(SplashScreenUiController)

public:
    // Starts the closing sequence once.
    void OnMainSceneLoaded();
    int closings = 0;
};

class LoadingScreenSelectorController : public engine::Behaviour {
    ENGINE_COMPONENT(LoadingScreenSelectorController)

public:
    enum class LoadingType { Generic = 0, Launch = 1, Hangar = 2 };

    void TriggerPolaroidsLoading(const std::string& bannerMessage);
    void TriggerLaunchLoading(const std::string& bannerMessage);
    void TriggerHangarLoading(const std::string& bannerMessage);
    void Hide();

    bool IsShowing() const { return false; }
    bool shown = false;
    std::string variant;
};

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


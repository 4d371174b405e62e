#pragma once
// The first scene's loader: waits one second, then for the brand splash to report its
// end (at most kSplashTimeoutSeconds), then streams in the main scene as the only scene.
#include "engine/core/Reflect.h"
#include "engine/assets/SceneReference.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"

class InitialSceneLoader : public engine::Behaviour {
    ENGINE_COMPONENT(InitialSceneLoader)

public:
    static constexpr float kSplashTimeoutSeconds = 30;
    engine::SceneReference mainScene;
    engine::EventList<> onMainSceneLoaded;
    bool tessikSplashFinished = false;

    void OnTessikSplashFinished() { tessikSplashFinished = true; }
    void OnSceneLoaded(engine::SceneLoadHandle handle);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine StartUp();
};

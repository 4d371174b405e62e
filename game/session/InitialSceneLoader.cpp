/*
 * Carries the game from its first scene to the main one. Enabling subscribes to the splash's end
 * event, which sets a flag; Start() runs a coroutine that polls this flag, then begins the load.
 * The completion handler checks the outcome and, if this loader still exists, tells the listeners
 * of onMainSceneLoaded.
 */
#include "game/session/InitialSceneLoader.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "game/core/FrontEndViews.h"

void InitialSceneLoader::Reflect(engine::FieldVisitor& v) {
    v("mainScene", mainScene);
}

void InitialSceneLoader::OnEnable() {
    Orvane::Core::OnTessikSplashFinishedEvent().Add({this, &InitialSceneLoader::OnTessikSplashFinished});
}

void InitialSceneLoader::OnDisable() {
    Orvane::Core::OnTessikSplashFinishedEvent().Remove({this, &InitialSceneLoader::OnTessikSplashFinished});
}

void InitialSceneLoader::Start() { StartCoroutine(StartUp()); }

engine::Routine InitialSceneLoader::StartUp() {
    co_yield engine::WaitForSeconds(1.0f);
    // A splash that never reports its end must not hold the game on its first scene.
    for (float waited = 0; !tessikSplashFinished && Orvane::Core::SplashIsShown();
         waited += engine::Time::unscaledDeltaTime()) {
        // The first second above is not counted, so the longest wait is about 31 seconds.
        if (waited >= kSplashTimeoutSeconds) {
            engine::Debug::LogWarning("The splash did not finish in time; loading the main scene", this);
            break;
        }
        co_yield nullptr;
    }
    engine::SceneLoadHandle handle =
        engine::SceneStreaming::LoadSceneAsync(mainScene, engine::LoadSceneMode::Single, true, 100);
    // The single-mode load ends this loader with the first scene: the handler holds a Ref.
    engine::SceneReference scene = mainScene;
    // A captured raw pointer would dangle once the load destroys this object; the Ref yields null
    // instead. The scene is copied for the same reason, so a failure can still be named.
    engine::Ref<InitialSceneLoader> self(this);
    handle.OnCompleted([self, scene](engine::SceneLoadHandle h) {
        if (h.Status() != engine::AsyncOperation::Status::Succeeded) {
            engine::Debug::LogError("Failed to load scene: " + scene.RuntimeKey());
            return;
        }
        if (InitialSceneLoader* loader = self.Get()) loader->OnSceneLoaded(h);
    });
}

void InitialSceneLoader::OnSceneLoaded(engine::SceneLoadHandle handle) {
    // Checked again because this method is public and can be called without the handler's own
    // check.
    if (handle.Status() != engine::AsyncOperation::Status::Succeeded) {
        engine::Debug::LogError("Failed to load scene: " + mainScene.RuntimeKey());
        return;
    }
    if (onMainSceneLoaded.HasListeners()) onMainSceneLoaded.Invoke();
}

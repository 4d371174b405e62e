#pragma once
// Scenes: value handles to loaded scenes of a world, the scene registry of the
// build (what can be loaded, by path, name or build index), and scene loading.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Fills a freshly created scene with its objects (content loader or test code).
using SceneBuilder = std::function<void(World& world, Scene& scene)>;

// A scene build in pieces, so that a load can spread its work over frames. Each Step makes
// a small part (one object, the fields of one) inside the scene being built and answers
// whether more is left; Wait when it waits for work elsewhere (a file read on a worker) and
// the frame should go on. Made for one build; a build run whole never sees Wait.
class SceneBuildJob {
public:
    enum class StepResult { More, Wait, Done };
    virtual ~SceneBuildJob() = default;
    virtual StepResult Step() = 0;
    // How much of the build is done, 0..1.
    virtual float progress() const = 0;
};
// Makes the job of one build; `whole` when the build runs to its end in one call (it may
// then do its waiting inline).
using SceneJobFactory = std::function<std::unique_ptr<SceneBuildJob>(World& world, Scene& scene, bool whole)>;

struct SceneEntry {
    std::string path;      // "scenes/Main.scene.json" or any unique key
    std::string name;      // file name without folders and extensions
    int buildIndex = -1;
    SceneBuilder build;    // one of the two
    SceneJobFactory steps;
};

// The build's list of scenes, shared by every world of the process.
class SceneRegistry {
public:
    // Adds or replaces a scene; returns its build index.
    static int Register(const std::string& path, SceneBuilder build);
    // The same for a scene built in steps.
    static int RegisterSteps(const std::string& path, SceneJobFactory steps);
    static const SceneEntry* FindByPath(const std::string& pathOrName);
    static const SceneEntry* FindByIndex(int buildIndex);
    static int Count();
    static void Clear();
    static std::string NameFromPath(const std::string& path);
};

class Scene {
public:
    Scene() = default;
    Scene(World* world, int handle) : world_(world), handle_(handle) {}

    bool IsValid() const;
    // False from the moment its unload starts (its objects' OnDestroy sees it so).
    bool isLoaded() const;
    const std::string& name() const;
    const std::string& path() const;
    int buildIndex() const;
    int handle() const { return handle_; }
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;

    bool operator==(const Scene& o) const { return world_ == o.world_ && handle_ == o.handle_; }

private:
    World* world_ = nullptr;
    int handle_ = 0;
};

// What a scene load answers: an AsyncOperation that also tells the scene it made.
class SceneLoadOperation : public AsyncOperation {
public:
    // The loaded scene; invalid until the load has made it (and once it is unloaded).
    Scene scene;
};

// Static entry points acting on the current world.
class SceneManager {
public:
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByPath(const std::string& path);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Scene GetSceneAt(int index);
    static int sceneCount();
    static int sceneCountInBuildSettings() { return SceneRegistry::Count(); }

    // Loads whole at the start of the next frame.
    static void LoadScene(const std::string& pathOrName, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Starts at the start of the next frame. A scene built in steps makes its objects over
    // as many frames as the world's load budget needs (World::LoadBudgetSeconds); the
    // scene is not loaded, and its objects are neither found nor awake, until the last of
    // them is made. Then, in one frame (that one, or the next when the load spent its budget
    // or took several frames: World::LoadBudgetSeconds): a single load unloads the other
    // scenes, the new scene becomes loaded (and active), its objects wake, sceneLoaded is
    // raised and the operation completes. Between the two, progress is 0.9. Requests made
    // after it wait behind it, in order.
    // The operation is a SceneLoadOperation.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& pathOrName,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& pathOrName);
    // An empty scene made at run time, loaded at once.
    static Scene CreateScene(const std::string& name);
    static void MoveGameObjectToScene(GameObject* go, Scene scene);

    // The current world's scene events.
    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    static Event<Scene, Scene>& activeSceneChanged();
};

} // namespace engine

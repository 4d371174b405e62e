#pragma once
// A world holds all engine state of one peer: its scenes and objects, clock,
// routines, systems and per-world statics. The game has one; tests have many and
// step them in turn. Engine calls act on the current world of the calling thread,
// which is the world being stepped or one entered with World::Scope.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/async/MainThreadContext.h"
#include "engine/async/TimerQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"
#include "engine/base/WorldSystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Behaviour;
class RoutineRunner;
enum class ThreadPriority; // Application.h

// Start-up stages of game code: registered once per process, run in every world.
enum class StartupStage { SubsystemRegistration, BeforeSceneLoad, AfterSceneLoad };
bool RegisterStartupHook(StartupStage stage, void (*hook)());

class World {
public:
    explicit World(std::string name = "World");
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    // The current world; raises InvalidOperationException when there is none.
    static World& Require();

    class Scope {
    public:
        explicit Scope(World& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WorldStoreScope store_;
        MainThreadContext::Scope context_;
        TimerQueue::Scope timers_;
    };

    // Frames and object creation run on the owner thread only: the thread that made the
    // world, until it is handed to another (before that one steps it).
    bool IsOwnerThread() const;
    void SetOwnerThread(std::thread::id owner);
    // InvalidOperationException naming `what` when called off the owner thread.
    void RequireOwnerThread(const char* what) const;

    const std::string& name() const { return name_; }
    WorldLocalStore& store() { return store_; }
    TimeState& time() { return time_; }
    RoutineRunner& routines() { return *routines_; }
    // Continuations posted back to this world's thread run once per frame, after Update.
    MainThreadContext& mainThread() { return *mainThread_; }
    // Delays and cancel-after timers of this world, on its real-time clock.
    TimerQueue& timers() { return *timers_; }

    // Runs the start-up stages and loads the first scene (the path, or build index 0).
    // Returns false when the scene could not be loaded.
    bool Start(const std::string& firstScene = {});
    bool started() const { return started_; }

    // One frame with the given real time delta.
    void Step(float unscaledDelta);
    // One frame with the delta measured on the real clock since the previous one.
    void StepRealtime();
    void StepFrames(int frames, float unscaledDelta);
    // Frames of `frameDelta` until `seconds` of real time have passed.
    void StepSeconds(float seconds, float frameDelta);

    // Delivers the quit hooks, then destroys every object.
    void Shutdown();
    bool isQuitting() const { return quitting_; }
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // OnApplicationQuit to every enabled component, once.
    void SendApplicationQuit();

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto sys = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *sys;
        AddSystemImpl(std::type_index(typeid(T)), std::move(sys));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Every live root object of the loaded scenes (the survive-load scene included).
    std::vector<GameObject*> RootObjects() const;
    int ObjectCount() const { return static_cast<int>(objects_.size()); }

    // Scene state (used by SceneManager and Scene).
    struct SceneData {
        int handle = 0;
        std::string name;
        std::string path;
        int buildIndex = -1;
        bool loaded = false;
        bool building = false;  // a load is making its objects over frames; not loaded yet
        bool unloading = false; // its objects are being destroyed by its unload
        std::vector<GameObject*> roots;
    };
    SceneData* FindScene(int handle);
    const SceneData* FindScene(int handle) const;
    std::vector<SceneData*> LoadedScenes();
    int activeSceneHandle() const { return activeScene_; }
    void SetActiveSceneHandle(int handle);
    int dontDestroyOnLoadHandle() const { return ddolScene_; }
    int CreateSceneData(const std::string& name, const std::string& path, int buildIndex);
    // `whole`: the load runs to its end in the frame it starts (LoadScene).
    std::shared_ptr<AsyncOperation> QueueSceneLoad(const SceneEntry* entry, const std::string& requested,
                                                   LoadSceneMode mode, bool whole = false);

    // How long the scene loads of one frame may spend making objects, after the background
    // loading priority: Low 2 ms, BelowNormal 4 ms, Normal 8 ms, High 16 ms. A load makes
    // at least one step each frame, so it always ends; a step past the budget finishes.
    // A load made in the frame it began wakes its objects in that frame unless its steps
    // spent the budget; a load made over several frames wakes them in a frame of their own,
    // after the one of its last steps (waking many objects is a large piece of work).
    static double LoadBudgetSeconds(ThreadPriority priority);
    // The clock the budget is measured on, in seconds: the steady clock unless set (tests
    // drive it). Null restores the steady clock.
    void SetLoadClock(std::function<double()> clock);
    std::shared_ptr<AsyncOperation> QueueSceneUnload(int handle);
    void MoveToScene(GameObject* go, int sceneHandle);

    // Lifecycle plumbing used by objects and components.
    int NextInstanceId() { return ++lastInstanceId_; }
    // Transform change stamps (Transform::poseStamp): rising, never reused.
    uint64_t NextPoseStamp() { return ++lastPoseStamp_; }
    uint64_t lastPoseStamp() const { return lastPoseStamp_; }
    // Rises with every change an object's activeInHierarchy may follow (an own active flag,
    // a parent), so the answers can be remembered until the next.
    uint64_t activityStamp() const { return activityStamp_; }
    void NoteActivityChange() { ++activityStamp_; }
    // Rises with every change to what a walk over the loaded scenes' objects would find, in
    // its order, inactive objects included: an object made or gone, a parent or sibling
    // order changed, a root moved to another scene, a scene loaded or gone, a component
    // added or gone. Per-frame gatherings keep their lists until it moves; the activity of
    // objects and components has its own stamp (and enabled flags none), so they ask those
    // again as they use the list.
    uint64_t structureStamp() const { return structureStamp_; }
    void NoteStructureChange() { ++structureStamp_; }
    GameObject* Adopt(std::unique_ptr<GameObject> go);
    void OnComponentAdded(Component* c);
    void OnActiveInHierarchyChanged(GameObject* go, bool nowActive);
    void OnBehaviourEnabledChanged(Behaviour* b);
    void RequestDestroy(Object* obj, float delay);
    void DestroyImmediate(Object* obj);
    void MarkDontDestroyOnLoad(GameObject* go);
    // While > 0, Awake/OnEnable of new objects wait (cloning builds the whole copy first).
    void SuspendActivation() { ++activationSuspended_; }
    void ResumeActivation(GameObject* root);

    // Raised after the objects of a loaded scene had their Awake and OnEnable.
    Event<Scene, LoadSceneMode> sceneLoaded;
    Event<Scene> sceneUnloaded;
    Event<Scene, Scene> activeSceneChanged;

private:
    void AddSystemImpl(std::type_index type, std::unique_ptr<WorldSystem> system);
    void AdvanceClock(float unscaledDelta);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunUpdate();
    void RunLateUpdate();
    void RunHook(FrameHook hook);
    void ProcessSceneRequests();
    void ProcessDestroys();
    void CompactActiveList();
    void Activate(GameObject* go);
    void Deactivate(GameObject* go);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void DestroyGameObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    // Objects outside scenes (assets): their hook runs and handles see them destroyed.
    void DestroyOtherNow(Object* obj);
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go, int sceneHandle);
    bool LoadSceneNow(const SceneEntry& entry, LoadSceneMode mode, AsyncOperation* op);
    struct SceneRequest;
    void BeginSpreadLoad(SceneRequest& request);
    // Runs the request's build steps while the frame's budget lasts; true once it is built.
    bool StepSpreadLoad(SceneRequest& request, double frameStart, double budget, bool& stepped);
    // Makes room for the components the built scene's wake enables.
    void PrepareWake(const SceneRequest& request);
    void FinishSpreadLoad(SceneRequest& request);
    double LoadClockNow() const;
    void UnloadSceneNow(int handle, AsyncOperation* op);
    template <class Fn> void ForEachSystem(Fn fn);
    friend class GameObject;
    friend class Transform;

    std::string name_;
    WorldLocalStore store_;
    std::shared_ptr<detail::WorldAnchor> anchor_;
    std::atomic<std::thread::id> owner_;
    TimeState time_;
    std::unique_ptr<MainThreadContext> mainThread_;
    std::unique_ptr<TimerQueue> timers_;
    std::unique_ptr<RoutineRunner> routines_;
    bool started_ = false;
    bool quitting_ = false;
    bool shutDown_ = false;
    int lastInstanceId_ = 0;
    uint64_t lastPoseStamp_ = 0;
    uint64_t activityStamp_ = 1;
    uint64_t structureStamp_ = 1;
    std::chrono::steady_clock::time_point lastRealStep_{};

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> active_;          // enabled components, in enable order
    // Per frame hook, the enabled components whose type implements it, in enable order: each
    // keeps to the order of active_, and a slot emptied by a disable stays until compacted.
    std::vector<Component*> hookLists_[kWorldFrameHookCount];
    bool activeHoles_ = false; // a slot of those lists emptied since they were compacted
    std::vector<Component*> pendingStart_;
    // Weak, so an object freed with its parent earlier in the same frame is skipped.
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::pair<float, Ref<Object>>> delayedDestroys_;
    int activationSuspended_ = 0;

    std::map<int, SceneData> scenes_;
    int nextSceneHandle_ = 0;
    int activeScene_ = 0;
    int buildingScene_ = 0;
    int ddolScene_ = 0;
    struct SceneRequest {
        const SceneEntry* entry = nullptr; // until the load begins
        int unloadHandle = 0;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> op;
        bool whole = false;
        // A spread load once begun: its scene and build, and whether a step failed.
        bool begun = false;
        int handle = 0;
        std::string path;
        std::unique_ptr<SceneBuildJob> job;
        int framesStepped = 0; // frames in which the build made a step
        bool built = false;
        bool failed = false;
        std::string error;
    };
    std::function<double()> loadClock_;
    std::vector<SceneRequest> sceneRequests_;
    // Builds of loads that ended, freed in the frame after (a large one takes milliseconds).
    std::vector<std::unique_ptr<SceneBuildJob>> spentJobs_;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
};

// Every component of type T in the loaded scenes (inactive objects only when asked).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (auto* root : World::Require().RootObjects())
        for (auto* t : root->GetComponentsInChildren<T>(includeInactive))
            if (includeInactive || t->isActiveAndEnabled()) out.push_back(t);
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (auto* root : World::Require().RootObjects())
        for (auto* t : root->GetComponentsInChildren<T>(includeInactive))
            if (includeInactive || t->isActiveAndEnabled()) return t;
    return nullptr;
}

} // namespace engine

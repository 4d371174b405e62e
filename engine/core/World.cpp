/*
 * Drives a game world frame by frame, from its clock and scene loads to the lifecycle of its
 * components. Step applies queued scene requests, runs pending Start calls, fixed steps, updates,
 * timers, routines and drawing, then carries out destroy requests last. Enabling a component
 * appends it to the active, hook and pending-start lists; disabling empties its active and hook
 * slots, and the end of the frame closes the gaps. Scenes are built with activation suspended, in
 * one go or spread over frames within a time budget, and then woken. Frames must run on the owner
 * thread, with the world made current by a Scope.
 */
#include "engine/core/World.h"

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/SceneBuildWaits.h"

#include <algorithm>
#include <thread>

namespace engine {
namespace {

// Set while a world on a load clock of its own steps a scene build.
thread_local bool g_sceneBuildWaits = false;

struct StartupHooks {
    std::mutex mutex;
    std::vector<std::pair<StartupStage, void (*)()>> hooks;
};
// The list is a function-local static, built on first use, so hooks can be registered from static
// initializers in other translation units whatever order those run in.
StartupHooks& Hooks() {
    static StartupHooks h;
    return h;
}

// Copies the matching functions under the lock and calls them after releasing it: a hook that
// registers another hook would otherwise lock the same non-recursive mutex twice. One registered
// for the stage now running is not in the copy and waits for that stage's next run.
void RunHooks(StartupStage stage) {
    std::vector<void (*)()> run;
    {
        auto& h = Hooks();
        std::lock_guard lock(h.mutex);
        for (auto& [s, fn] : h.hooks)
            if (s == stage) run.push_back(fn);
    }
    for (auto fn : run) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

// Calls a lifecycle hook; an exception is logged with the component and does not stop the frame.
template <class Fn>
void Guarded(Component* c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, c);
    } catch (...) {
        Debug::LogError("Unknown exception in a lifecycle call", c);
    }
}

// An object has exactly one Transform, its own: a pointer test, where a cast across the
// shared libraries compares type names.
bool IsTransform(const Component* c) { return c == c->gameObject()->transform(); }

} // namespace

bool SceneBuildWaitsForWorkers() { return g_sceneBuildWaits; }

// Callable from any thread, as the mutex covers the list. Nothing checks for duplicates, so a
// function registered twice runs twice. The constant result lets a call serve as the initializer
// of a static variable.
bool RegisterStartupHook(StartupStage stage, void (*hook)()) {
    auto& h = Hooks();
    std::lock_guard lock(h.mutex);
    h.hooks.emplace_back(stage, hook);
    return true;
}

// ---- World: construction and scope ----

World::World(std::string name)
    : name_(std::move(name)), anchor_(std::make_shared<detail::WorldAnchor>(this, &store_)),
      owner_(std::this_thread::get_id()),
      mainThread_(std::make_unique<MainThreadContext>()),
      timers_(std::make_unique<TimerQueue>([this] { return time_.realtimeSinceStartup; })),
      routines_(std::make_unique<RoutineRunner>(*this)) {
    // Both scenes must exist before any object does: AddRoot falls back to the active scene
    // without a null check, and MarkDontDestroyOnLoad moves roots into ddolScene_. Neither comes
    // from the build list, hence the empty path and index -1.
    ddolScene_ = CreateSceneData("DontDestroyOnLoad", "", -1);
    activeScene_ = CreateSceneData("Untitled", "", -1);
    // The application's per-world events reach the components of this world.
    Scope scope(*this);
    Application::focusChanged().Add([this](bool focused) { SendApplicationFocus(focused); });
    Application::pauseChanged().Add([this](bool paused) { SendApplicationPause(paused); });
    Application::quitting().Add([this] { SendApplicationQuit(); });
}

World::~World() {
    Scope scope(*this);
    Shutdown();
}

World* World::Current() {
    auto* anchor = detail::CurrentWorldAnchor();
    return anchor ? anchor->world : nullptr;
}

World& World::Require() {
    World* world = Current();
    if (!world) throw InvalidOperationException("No world is current on this thread.");
    return *world;
}

bool World::IsOwnerThread() const { return owner_.load() == std::this_thread::get_id(); }

// The main-thread context keeps an owner of its own, so both are changed together; otherwise Step
// would accept one thread while the context still belonged to another.
void World::SetOwnerThread(std::thread::id owner) {
    owner_.store(owner);
    mainThread_->SetOwnerThread(owner);
}

void World::RequireOwnerThread(const char* what) const {
    if (!IsOwnerThread())
        throw InvalidOperationException(std::string(what) + " of world '" + name_ +
                                        "' must run on its owner thread (the thread that made it, or the one "
                                        "given to SetOwnerThread).");
}

// Covers three things at once: the store's anchor, which Current() reads, the main-thread context
// and the timer queue. Code called inside the scope then finds all three belonging to the same
// world.
World::Scope::Scope(World& world)
    : store_(world.anchor_.get()), context_(world.mainThread_.get()), timers_(world.timers_.get()) {}
World::Scope::~Scope() = default;

// Keeps systems sorted by their order value; the stable sort leaves equal values in the order they
// were added. Orders 10, 0, 10 become 0, first 10, second 10. Sorting moves only the owning
// pointers, so the raw pointers in systemsByType_ and in a running ForEachSystem snapshot stay
// valid.
void World::AddSystemImpl(std::type_index type, std::unique_ptr<WorldSystem> system) {
    systemsByType_[type] = system.get();
    systems_.push_back(std::move(system));
    std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a->order < b->order; });
}

template <class Fn>
void World::ForEachSystem(Fn fn) {
    // A snapshot: a system added during a hook (added lazily by a module) starts with the next hook.
    std::vector<WorldSystem*> snapshot;
    snapshot.reserve(systems_.size());
    for (auto& s : systems_) snapshot.push_back(s.get());
    for (WorldSystem* system : snapshot) {
        try {
            fn(*system);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

// ---- Start-up and frames ----

bool World::Start(const std::string& firstScene) {
    Scope scope(*this);
    // A second call loads nothing and reports true, even if the first scene failed to load. Step
    // also sets started_, so a world that was stepped first skips the startup hooks and the first
    // scene here.
    if (started_) return true;
    started_ = true;
    lastRealStep_ = std::chrono::steady_clock::now();
    RunHooks(StartupStage::SubsystemRegistration);
    RunHooks(StartupStage::BeforeSceneLoad);
    const SceneEntry* entry = firstScene.empty() ? SceneRegistry::FindByIndex(0) : SceneRegistry::FindByPath(firstScene);
    bool ok = false;
    if (!entry) {
        Debug::LogError("Scene '" + (firstScene.empty() ? std::string("build index 0") : firstScene) +
                        "' couldn't be loaded because it is not in the build's scene list.");
    } else {
        // Loads at once instead of queueing, so the scene's Awake and OnEnable calls are over
        // before the AfterSceneLoad hooks run. The Start calls stay queued until the first Step.
        ok = LoadSceneNow(*entry, LoadSceneMode::Single, nullptr);
    }
    RunHooks(StartupStage::AfterSceneLoad);
    return ok;
}

// Keeps two clocks. The unscaled one takes the full delta; the scaled one takes it cut to
// maximumDeltaTime and multiplied by timeScale. With a delta of 0.5, a maximum of 0.1 and a scale
// of 2, unscaled time grows by 0.5 and game time by 0.2. A negative delta counts as 0, so a frame
// never turns the clock back.
void World::AdvanceClock(float unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    auto& t = time_;
    t.frameCount += 1;
    t.realtimeSinceStartup += unscaledDelta;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    float clamped = std::min(unscaledDelta, t.maximumDeltaTime);
    t.deltaTime = clamped * t.timeScale;
    // The sum is kept in double and narrowed afterwards; adding small deltas to a large float
    // directly would lose more of each one as the run gets longer.
    t.timeAsDouble += t.deltaTime;
    t.time = static_cast<float>(t.timeAsDouble);
    t.frameDeltaTime = t.deltaTime;
}

void World::Step(float unscaledDelta) {
    RequireOwnerThread("A frame");
    Scope scope(*this);
    // A frame after Shutdown does nothing, not even advance the clock.
    if (shutDown_) return;
    if (!started_) {
        started_ = true;
        lastRealStep_ = std::chrono::steady_clock::now();
    }
    AdvanceClock(unscaledDelta);
    ForEachSystem([](WorldSystem& s) { s.EarlyUpdate(); });
    // Comes before the first RunPendingStarts, so objects of a scene woken here get their Start,
    // and their first Update, in this same frame.
    ProcessSceneRequests();
    RunPendingStarts();
    RunFixedSteps();
    ForEachSystem([](WorldSystem& s) { s.NetworkUpdate(); });
    // A second pass, for components enabled during the fixed steps or the network update: their
    // Start runs before this frame's Update instead of a frame later.
    RunPendingStarts();
    RunUpdate();
    timers_->Pump();
    mainThread_->Pump();
    routines_->ResumeUpdate();
    ForEachSystem([](WorldSystem& s) { s.PostUpdate(); });
    RunLateUpdate();
    ForEachSystem([](WorldSystem& s) { s.PostLateUpdate(); });
    ForEachSystem([](WorldSystem& s) { s.Draw(); });
    routines_->ResumeEndOfFrame();
    ForEachSystem([](WorldSystem& s) { s.EndOfFrame(); });
    // Last in the frame, so an object whose destruction was requested during Update still takes
    // part in LateUpdate and drawing. It also compacts the component lists, which must not shift
    // while a hook pass walks them by index.
    ProcessDestroys();
}

// Measures the time since the previous real-time step. A default time point means there was none,
// giving a delta of 0. After Start, the first delta includes the time spent loading the first
// scene, which AdvanceClock limits for game time but not for unscaled time.
void World::StepRealtime() {
    auto now = std::chrono::steady_clock::now();
    if (lastRealStep_ == std::chrono::steady_clock::time_point{}) lastRealStep_ = now;
    float dt = std::chrono::duration<float>(now - lastRealStep_).count();
    lastRealStep_ = now;
    Step(dt);
}

void World::StepFrames(int frames, float unscaledDelta) {
    for (int i = 0; i < frames; ++i) Step(unscaledDelta);
}

void World::StepSeconds(float seconds, float frameDelta) {
    if (frameDelta <= 0) throw ArgumentOutOfRangeException("The frame delta must be positive.", "frameDelta");
    // The small allowance keeps rounding from costing an extra frame when the sum of deltas lands
    // just below the target. From 0, one second in deltas of 0.25 takes four frames, as 1.0 is
    // past 0.999999. A delta of zero or less would never reach the end, hence the exception.
    double end = time_.realtimeSinceStartup + seconds - 1e-6;
    while (time_.realtimeSinceStartup < end) Step(frameDelta);
}

// Takes the whole queue first, so components enabled by a Start call go into a fresh list and wait
// for the next pass, rather than growing the vector being walked.
void World::RunPendingStarts() {
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : pending) {
        if (!c) continue;
        // Cleared before the checks: a component disabled before its Start is dropped here, and
        // EnableComponent can queue it again when it is next enabled.
        c->startQueued_ = false;
        if (!c->IsAlive() || !c->enabledSeen_ || c->started_) continue;
        // Set before the call, so a Start that throws is logged and not repeated, and one that
        // disables and enables its own component does not queue a second Start.
        c->started_ = true;
        Guarded(c, [&] { c->Start(); });
    }
}

// Runs as many fixed steps as fit into the game time reached so far. With a fixed delta of 0.02,
// fixed time 0 and game time 0.05, it steps to 0.02 and 0.04 and leaves the remaining 0.01 for
// later frames. A frame may thus run none or several, and a fixed delta of zero or less turns them
// off, as the loop would not end.
void World::RunFixedSteps() {
    auto& t = time_;
    if (t.fixedDeltaTime <= 0) return;
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-6f) {
        t.fixedTime += t.fixedDeltaTime;
        t.fixedUnscaledTime += t.fixedDeltaTime;
        // While a fixed step runs, deltaTime reads as the fixed delta, so the same code gives
        // right results in FixedUpdate and Update. The frame's own value is put back for the
        // update phases.
        float savedDelta = t.deltaTime;
        t.inFixedTimeStep = true;
        t.deltaTime = t.fixedDeltaTime;
        RunHook(FrameHook::FixedUpdate);
        ForEachSystem([](WorldSystem& s) { s.FixedStep(); });
        routines_->ResumeFixedStep();
        t.inFixedTimeStep = false;
        t.deltaTime = savedDelta;
    }
}

void World::RunUpdate() { RunHook(FrameHook::Update); }

void World::RunLateUpdate() { RunHook(FrameHook::LateUpdate); }

void World::RunHook(FrameHook hook) {
    // Indexed, as a hook may enable components (appended, from the next pass) or disable
    // them (their slots emptied); the list is compacted only at the end of the frame.
    const auto& list = hookLists_[static_cast<int>(hook)];
    // The count is taken once, so components appended by a hook are not visited in this pass. The
    // list is read through its vector at each turn, as an append may reallocate it.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // An empty slot belongs to a component disabled since the last compaction. The started_
        // test keeps a component enabled during Update out of this frame's LateUpdate: its Start
        // has not run yet.
        if (!c || !c->started_ || !c->enabledSeen_) continue;
        switch (hook) {
        case FrameHook::FixedUpdate: Guarded(c, [&] { c->FixedUpdate(); }); break;
        case FrameHook::Update: Guarded(c, [&] { c->Update(); }); break;
        case FrameHook::LateUpdate: Guarded(c, [&] { c->LateUpdate(); }); break;
        case FrameHook::FixedUpdateNetwork:
        case FrameHook::Render: break; // the network runner's
        }
    }
}

// ---- Objects and lifecycle ----

GameObject* World::Adopt(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    objects_[raw] = std::move(go);
    // While a scene is being built, new roots go to that scene even if another one is active; a
    // buildingScene_ of 0 means no build is running.
    AddRoot(raw, buildingScene_ ? buildingScene_ : activeScene_);
    return raw;
}

// A scene still being built accepts roots although it is not loaded. For a scene that is gone, the
// root goes to the active one, and go->sceneHandle_ takes the handle of the scene really used, so
// RemoveRoot later searches the right list.
void World::AddRoot(GameObject* go, int sceneHandle) {
    auto* scene = FindScene(sceneHandle);
    if (!scene || !(scene->loaded || scene->building)) scene = FindScene(activeScene_);
    go->sceneHandle_ = scene->handle;
    scene->roots.push_back(go);
    NoteStructureChange();
}

void World::RemoveRoot(GameObject* go) {
    if (auto* scene = FindScene(go->sceneHandle_)) {
        auto& roots = scene->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    NoteStructureChange();
}

// Meant for root objects, as the scene's list holds roots only. The target is checked before the
// object leaves its old scene, so a failed call changes nothing.
void World::MoveToScene(GameObject* go, int sceneHandle) {
    auto* scene = FindScene(sceneHandle);
    if (!scene || !scene->loaded) throw ArgumentException("The scene is not loaded.", "scene");
    RemoveRoot(go);
    go->sceneHandle_ = sceneHandle;
    scene->roots.push_back(go);
    NoteStructureChange();
}

// Scene lists hold roots, so a child cannot be kept alone: the warning is logged and the whole
// tree it belongs to is moved.
void World::MarkDontDestroyOnLoad(GameObject* go) {
    GameObject* root = go;
    while (auto* p = root->parentObject()) root = p;
    if (root != go)
        Debug::LogWarning("DontDestroyOnLoad only works for root objects or components on root objects.", go);
    MoveToScene(root, ddolScene_);
}

void World::OnComponentAdded(Component* c) {
    // During a scene build nothing wakes on being added; Activate later gives these components
    // their Awake, once the whole scene exists and they can find each other.
    if (activationSuspended_ > 0) return;
    if (!c->gameObject()->activeInHierarchy()) return;
    if (!c->awoken_) {
        // Marked before the call, so an Awake that throws, or that triggers activation again, does
        // not run twice.
        c->awoken_ = true;
        Guarded(c, [&] { c->Awake(); });
    }
    EnableComponent(c);
}

// Puts the component into the lists the frame loop walks and remembers its position in each, so
// DisableComponent can empty those slots without a search. Calling it for a component already
// enabled does nothing. Awake must have been called by then; the callers see to that.
void World::EnableComponent(Component* c) {
    if (c->enabledSeen_ || !c->IsAlive() || !c->IsEnabledFlag() || IsTransform(c)) return;
    if (!c->gameObject()->activeInHierarchy()) return;
    c->enabledSeen_ = true;
    c->activeSlot_ = static_cast<int>(active_.size());
    active_.push_back(c);
    for (int h = 0; h < kWorldFrameHookCount; ++h)
        if (c->frameHooks_ & FrameHookBit(FrameHook(h))) {
            c->hookSlots_[h] = static_cast<int>(hookLists_[h].size());
            hookLists_[h].push_back(c);
        }
    // Start is queued once in a component's life. The startQueued_ flag prevents a second entry
    // when it is disabled and enabled again before the queue is run.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
    // Called after the lists are filled, so an OnEnable that disables its own component finds
    // valid slots to empty.
    Guarded(c, [&] { c->OnEnable(); });
}

// Empties slots instead of erasing them, because a hook pass may be walking the lists by index: an
// erase would shift the rest and make the pass skip a component. The pending-start entry stays and
// is dropped by RunPendingStarts.
void World::DisableComponent(Component* c) {
    if (!c->enabledSeen_) return;
    c->enabledSeen_ = false;
    // The slot is emptied only if it still holds this component, so a stale index cannot knock out
    // another one.
    if (c->activeSlot_ >= 0 && c->activeSlot_ < static_cast<int>(active_.size()) && active_[c->activeSlot_] == c)
        active_[c->activeSlot_] = nullptr;
    activeHoles_ = true;
    c->activeSlot_ = -1;
    for (int h = 0; h < kWorldFrameHookCount; ++h) {
        const int slot = c->hookSlots_[h];
        if (slot >= 0 && slot < static_cast<int>(hookLists_[h].size()) && hookLists_[h][slot] == c)
            hookLists_[h][slot] = nullptr;
        c->hookSlots_[h] = -1;
    }
    Guarded(c, [&] { c->OnDisable(); });
}

void World::OnBehaviourEnabledChanged(Behaviour* b) {
    if (activationSuspended_ > 0 || !b->gameObject()->activeInHierarchy()) return;
    if (b->enabled()) {
        // Reached with Awake outstanding when, for example, the Awake of one component enables a
        // later one on the same object before Activate has got to it.
        if (!b->awoken_) {
            b->awoken_ = true;
            Guarded(b, [&] { b->Awake(); });
        }
        EnableComponent(b);
    } else {
        DisableComponent(b);
    }
}

// Wakes and enables the components in order, then goes down to the children that are active
// themselves. Awake also runs for disabled components; EnableComponent is what filters those out.
// The activity tests are repeated because an Awake or OnEnable may deactivate the object halfway,
// and then the rest is left asleep.
void World::Activate(GameObject* go) {
    // Components added during an Awake are handled by AddComponent itself.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (IsTransform(c) || c->IsDestroyRequested()) continue;
        if (!go->activeInHierarchy()) return;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, [&] { c->Awake(); });
        }
        if (go->activeInHierarchy()) EnableComponent(c);
    }
    for (auto* child : go->transform_->Children())
        if (child->gameObject()->activeSelf_ && go->activeInHierarchy()) Activate(child->gameObject());
}

void World::Deactivate(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        DisableComponent(c);
        // Routines stop when the object goes inactive, whereas disabling just the behaviour,
        // through OnBehaviourEnabledChanged, leaves them running.
        if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->StopAllFor(b);
    }
    for (auto* child : go->transform_->Children())
        if (child->gameObject()->activeSelf_) Deactivate(child->gameObject());
}

void World::OnActiveInHierarchyChanged(GameObject* go, bool nowActive) {
    if (activationSuspended_ > 0) return;
    if (nowActive)
        Activate(go);
    else
        Deactivate(go);
}

// Suspensions nest: going from 2 to 1 wakes nothing, going from 1 to 0 activates the given root. A
// null root only ends the suspension.
void World::ResumeActivation(GameObject* root) {
    if (activationSuspended_ > 0) --activationSuspended_;
    if (activationSuspended_ == 0 && root && root->activeInHierarchy()) Activate(root);
}

// A delay counts in game time, so timeScale affects it. A delayed request does not set
// destroyRequested_, so the object can still be destroyed earlier; when its time comes it passes
// through here again with delay 0, where the duplicate and Transform checks apply.
void World::RequestDestroy(Object* obj, float delay) {
    if (delay > 0) {
        delayedDestroys_.emplace_back(time_.time + delay, Ref<Object>(obj));
        return;
    }
    if (obj->destroyRequested_) return;
    if (dynamic_cast<Transform*>(obj)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy the game object instead.", obj);
        return;
    }
    obj->destroyRequested_ = true;
    destroyQueue_.push_back(obj);
}

void World::DestroyImmediate(Object* obj) {
    if (dynamic_cast<Transform*>(obj)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy the game object instead.", obj);
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(c);
    else
        DestroyOtherNow(obj);
}

void World::DestroyOtherNow(Object* obj) {
    if (!obj->IsAlive()) return;
    Scope scope(*this); // its owner's store is found through the current world
    obj->DestroyNow();
    obj->link_->object = nullptr; // its owner (the asset store) frees the memory later
}

// Runs the callbacks while the component is still attached and alive, in the order OnDisable,
// OnDestroyStarting, OnDestroy. The destroy callbacks are skipped for one that never had its
// Awake.
void World::DestroyComponentNow(Component* c) {
    if (!c->IsAlive()) return;
    GameObject* go = c->gameObject();
    DisableComponent(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->StopAllFor(b);
    if (c->awoken_) {
        Guarded(c, [&] { c->OnDestroyStarting(); });
        Guarded(c, [&] { c->OnDestroy(); });
    }
    c->DestroyNow();
    NoteStructureChange();
    // The start queue holds raw pointers, so the entry must go before the component's memory does.
    for (auto& slot : pendingStart_)
        if (slot == c) slot = nullptr;
    auto& comps = go->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        // Ownership moves out before the erase, so the component is freed only after the object's
        // list and cached lookups have let go of it.
        auto owned = std::move(*it);
        comps.erase(it);
        go->ForgetLookups();
    }
}

void World::DestroyGameObjectNow(GameObject* go) {
    // The second test rejects an object whose record has already left objects_, so a nested or
    // repeated call does nothing.
    if (!go->IsAlive() || !objects_.count(go)) return;
    if (go->activeInHierarchy()) Deactivate(go);
    // Gather the subtree first: OnDestroy handlers may touch the hierarchy.
    std::vector<GameObject*> subtree;
    go->VisitHierarchy(true, [&](const GameObject& g) {
        subtree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    // A separate pass: each awoken component of the subtree gets OnDestroyStarting while none of
    // them has yet received OnDestroy from this call.
    for (auto* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_ && c->IsAlive()) Guarded(c, [&] { c->OnDestroyStarting(); });
        }
    for (auto* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // Mostly without effect after Deactivate above; it catches a component that a callback
            // enabled again in between.
            DisableComponent(c);
            if (auto* b = dynamic_cast<Behaviour*>(c)) routines_->StopAllFor(b);
            if (c->awoken_ && c->IsAlive()) Guarded(c, [&] { c->OnDestroy(); });
            c->DestroyNow();
        }
    // The top object must leave its parent's child list or its scene's root list before it is
    // freed, as those hold plain pointers. Deeper objects need no such step, since their parents
    // go too.
    if (auto* parent = go->transform_->parent()) {
        go->transform_->DetachFromParent();
        if (parent->IsAlive()) parent->NotifyChildrenChanged();
    } else {
        RemoveRoot(go);
    }
    for (auto& slot : pendingStart_)
        for (auto* g : subtree)
            for (auto& c : g->components_)
                if (slot == c.get()) slot = nullptr;
    // Children first, so no object outlives its parent's memory.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        auto node = objects_.find(*it);
        // A callback may have destroyed this object already.
        if (node == objects_.end()) continue;
        auto owned = std::move(node->second);
        objects_.erase(node);
        // The links are cut first, so tearing down this transform does not reach for children that
        // were freed in earlier turns.
        owned->transform_->children_.clear();
        owned->transform_->parent_ = nullptr;
        NoteActivityChange();
        NoteStructureChange();
        owned->DestroyNow();
        owned.reset();
    }
}

void World::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        // Entries still to come are gathered at the front and the due ones at the back, which is
        // then cut off. At time 5, entries for 4 and 5 are due and one for 6 stays. The order
        // among entries is not kept.
        auto due = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [&](auto& d) { return d.first > time_.time; });
        std::vector<Ref<Object>> ready;
        for (auto it = due; it != delayedDestroys_.end(); ++it) ready.push_back(it->second);
        delayedDestroys_.erase(due, delayedDestroys_.end());
        for (auto& r : ready)
            if (auto* o = r.Get()) RequestDestroy(o, 0);
    }
    // Loops because OnDestroy may request further destroys; those are handled in this frame too,
    // in a batch of their own.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Components first: their objects may be in the same batch.
        std::vector<Ref<Object>> refs(queue.begin(), queue.end());
        // The batch is read through Ref because destroying one object takes its subtree along; an
        // entry that went that way yields null and is skipped.
        for (auto& r : refs)
            if (auto* c = dynamic_cast<Component*>(r.Get())) DestroyComponentNow(c);
        for (auto& r : refs)
            if (auto* go = dynamic_cast<GameObject*>(r.Get())) DestroyGameObjectNow(go);
        for (auto& r : refs)
            if (auto* o = r.Get(); o && !dynamic_cast<GameObject*>(o) && !dynamic_cast<Component*>(o))
                DestroyOtherNow(o);
    }
    CompactActiveList();
}

// Closes the gaps while keeping the order and rewrites the stored slot of each component that
// moves. From A, empty, C the result is A, C, with C's slot going from 2 to 1. Must not run during
// a hook pass, which relies on fixed positions.
void World::CompactActiveList() {
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
    // Only a disable leaves holes; a component keeps its slot until one before it goes.
    if (!activeHoles_) return;
    activeHoles_ = false;
    auto compact = [](std::vector<Component*>& list, auto slotOf) {
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c) continue;
            if (out != i) {
                slotOf(c) = static_cast<int>(out);
                list[out] = c;
            }
            ++out;
        }
        list.resize(out);
    };
    compact(active_, [](Component* c) -> int& { return c->activeSlot_; });
    for (int h = 0; h < kWorldFrameHookCount; ++h)
        compact(hookLists_[h], [h](Component* c) -> int& { return c->hookSlots_[h]; });
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& [handle, scene] : scenes_)
        if (scene.loaded)
            for (auto* go : scene.roots) out.push_back(go);
    return out;
}

// ---- Application events ----

void World::SendApplicationPause(bool paused) {
    Scope scope(*this);
    // Walks a copy, as a callback may enable components and so reallocate active_.
    for (auto* c : std::vector<Component*>(active_))
        if (c) Guarded(c, [&] { c->OnApplicationPause(paused); });
}

void World::SendApplicationFocus(bool focused) {
    Scope scope(*this);
    for (auto* c : std::vector<Component*>(active_))
        if (c) Guarded(c, [&] { c->OnApplicationFocus(focused); });
}

// Reached both from the application's quitting event and from Shutdown; the flag makes the
// components hear of it once.
void World::SendApplicationQuit() {
    if (quitting_) return;
    Scope scope(*this);
    quitting_ = true;
    for (auto* c : std::vector<Component*>(active_))
        if (c && c->IsAlive()) Guarded(c, [&] { c->OnApplicationQuit(); });
}

// The order matters: components hear of the quit while all is intact, systems shut down next, and
// objects are destroyed while the systems still exist in memory. The store is cleared last.
// Further calls return at once.
void World::Shutdown() {
    if (shutDown_) return;
    Scope scope(*this);
    Application::MarkQuitting();
    SendApplicationQuit();
    ForEachSystem([](WorldSystem& s) { s.Shutdown(); });
    // Includes the roots kept by DontDestroyOnLoad, since that scene counts as loaded here, unlike
    // in LoadedScenes.
    for (auto* root : RootObjects())
        if (root->IsAlive()) DestroyGameObjectNow(root);
    // A load still making its scene: what it made goes, never awake; its operation stays undone.
    for (auto& [handle, scene] : scenes_)
        if (scene.building)
            for (auto* root : std::vector<GameObject*>(scene.roots))
                if (root->IsAlive()) DestroyGameObjectNow(root);
    sceneRequests_.clear();
    spentJobs_.clear();
    routines_->StopAll();
    shutDown_ = true;
    objects_.clear();
    active_.clear();
    for (auto& list : hookLists_) list.clear();
    pendingStart_.clear();
    systemsByType_.clear();
    systems_.clear();
    store_.Clear();
}

// ---- Scenes ----

World::SceneData* World::FindScene(int handle) {
    auto it = scenes_.find(handle);
    return it == scenes_.end() ? nullptr : &it->second;
}

const World::SceneData* World::FindScene(int handle) const {
    auto it = scenes_.find(handle);
    return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<World::SceneData*> World::LoadedScenes() {
    std::vector<SceneData*> out;
    for (auto& [handle, scene] : scenes_)
        if (scene.loaded && handle != ddolScene_) out.push_back(&scene);
    return out;
}

int World::CreateSceneData(const std::string& name, const std::string& path, int buildIndex) {
    // Handles only count up and are not reused, so a Scene value kept after its scene was unloaded
    // does not come to mean a newer one.
    int handle = ++nextSceneHandle_;
    SceneData d;
    d.handle = handle;
    d.name = name;
    d.path = path;
    d.buildIndex = buildIndex;
    d.loaded = true;
    scenes_.emplace(handle, std::move(d));
    NoteStructureChange();
    return handle;
}

void World::SetActiveSceneHandle(int handle) {
    if (handle == activeScene_) return;
    Scene previous(this, activeScene_);
    // Changed before the event, so listeners that ask for the active scene get the new one.
    activeScene_ = handle;
    activeSceneChanged.Invoke(previous, Scene(this, handle));
}

// Only queues; the load happens in ProcessSceneRequests during a Step. A missing entry gives an
// operation that has already completed as failed, so callers waiting on it do not hang.
std::shared_ptr<AsyncOperation> World::QueueSceneLoad(const SceneEntry* entry, const std::string& requested,
                                                      LoadSceneMode mode, bool whole) {
    auto op = std::make_shared<SceneLoadOperation>();
    if (!entry) {
        std::string error = "Scene '" + requested + "' couldn't be loaded because it is not in the build's scene list.";
        Debug::LogError(error);
        op->Complete(false, error);
        return op;
    }
    SceneRequest request;
    request.entry = entry;
    request.mode = mode;
    request.op = op;
    request.whole = whole;
    sceneRequests_.push_back(std::move(request));
    return op;
}

std::shared_ptr<AsyncOperation> World::QueueSceneUnload(int handle) {
    auto op = std::make_shared<AsyncOperation>();
    auto* d = FindScene(handle);
    // A scene still being built is not loaded and is refused here, which FinishSpreadLoad relies
    // on to find its scene again.
    if (!d || !d->loaded || handle == ddolScene_) {
        op->Complete(false, "The scene is not loaded.");
        return op;
    }
    // The request has no entry, and that is how ProcessSceneRequests recognises an unload.
    SceneRequest request;
    request.unloadHandle = handle;
    request.mode = LoadSceneMode::Additive;
    request.op = op;
    sceneRequests_.push_back(std::move(request));
    return op;
}

double World::LoadBudgetSeconds(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Low: return 0.002;
    case ThreadPriority::BelowNormal: return 0.004;
    case ThreadPriority::Normal: return 0.008;
    case ThreadPriority::High: return 0.016;
    }
    return 0.008;
}

void World::SetLoadClock(std::function<double()> clock) { loadClock_ = std::move(clock); }

// Only differences between two readings are used, so a custom clock may start anywhere but must
// count in seconds.
double World::LoadClockNow() const {
    if (loadClock_) return loadClock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Works through the requests strictly in order: one that has to wait holds back those behind it,
// so an unload queued after a load cannot overtake it. The budget is shared by all spread loads of
// the frame.
void World::ProcessSceneRequests() {
    spentJobs_.clear();
    if (sceneRequests_.empty()) return;
    // Requests queued by callbacks during this pass land in the emptied member list; waitFrom puts
    // the waiting ones in front of them, which keeps the order of arrival.
    auto requests = std::move(sceneRequests_);
    sceneRequests_.clear();
    const double budget = LoadBudgetSeconds(Application::backgroundLoadingPriority());
    const double frameStart = LoadClockNow();
    bool stepped = false;
    auto waitFrom = [&](size_t i) {
        // It and every request behind it wait, in order, for a later frame.
        sceneRequests_.insert(sceneRequests_.begin(), std::make_move_iterator(requests.begin() + std::ptrdiff_t(i)),
                              std::make_move_iterator(requests.end()));
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        auto& r = requests[i];
        // A begun spread load has also dropped its entry, so begun must be tested as well, or it
        // would be taken for an unload.
        if (!r.entry && !r.begun) {
            UnloadSceneNow(r.unloadHandle, r.op.get());
            continue;
        }
        if (!r.begun && !r.op->allowSceneActivation) {
            // Ready but held until its activation is allowed.
            r.op->SetProgress(0.9f);
            waitFrom(i);
            return;
        }
        if (r.whole || (!r.begun && !r.entry->steps)) {
            LoadSceneNow(*r.entry, r.mode, r.op.get());
            continue;
        }
        if (!r.begun) BeginSpreadLoad(r);
        const int framesBefore = r.framesStepped;
        if (!r.built) {
            r.built = StepSpreadLoad(r, frameStart, budget, stepped);
            if (r.built) PrepareWake(r);
        }
        // A scene built in frames 1 to 3 wakes in frame 4, while one built within a single frame's
        // budget wakes at once. In the frame after the build no step runs, so this is false and
        // the wake can go ahead.
        const bool lastStepsNow = r.framesStepped > framesBefore;
        // Waking every object is a large piece of work of its own: it waits for the next
        // frame when this frame's steps spent the budget, or made the last part of a scene
        // made over several frames (one that large wakes too many objects to share a frame).
        if (!r.built || (stepped && LoadClockNow() - frameStart >= budget) || (lastStepsNow && r.framesStepped > 1)) {
            waitFrom(i);
            return;
        }
        FinishSpreadLoad(r);
    }
}

void World::BeginSpreadLoad(SceneRequest& r) {
    const SceneEntry& entry = *r.entry;
    r.begun = true;
    r.path = entry.path;
    r.handle = CreateSceneData(entry.name, entry.path, entry.buildIndex);
    auto& data = scenes_.at(r.handle);
    // CreateSceneData marks scenes as loaded. Taking that back hides this one from LoadedScenes
    // and RootObjects until it is finished, while building lets AddRoot still place objects in it.
    data.loaded = false;
    data.building = true;
    NoteStructureChange();
    Scene scene(this, r.handle);
    if (auto* load = dynamic_cast<SceneLoadOperation*>(r.op.get())) load->scene = scene;
    try {
        r.job = entry.steps(*this, scene, false);
    } catch (const std::exception& e) {
        // A failed load is not dropped: without a job it counts as built, and FinishSpreadLoad
        // completes the operation with the error.
        r.failed = true;
        r.error = e.what();
        Debug::LogError("Scene '" + r.path + "' failed to load: " + r.error);
    }
    r.entry = nullptr; // the registry may change while the load runs
}

// Runs build steps until the job is done, asks to wait or the budget is spent, and returns true
// when no more steps are needed. The first step of a frame ignores the budget, so a load moves on
// even in a slow frame. With 8 ms and steps of 5 ms, two run: the second begins at 5 ms, and at 10
// ms the loop stops.
bool World::StepSpreadLoad(SceneRequest& r, double frameStart, double budget, bool& stepped) {
    if (r.failed || !r.job) return true;
    bool built = false;
    int steps = 0;
    const int previousBuilding = buildingScene_;
    // Building state is in force only while steps run and is restored before returning, so objects
    // created by ordinary code between two frames of the load go to the active scene and wake
    // normally.
    buildingScene_ = r.handle;
    const bool previousWaits = g_sceneBuildWaits;
    g_sceneBuildWaits = static_cast<bool>(loadClock_);
    SuspendActivation();
    try {
        while (!built) {
            if (stepped && LoadClockNow() - frameStart >= budget) break;
            if (steps == 0) ++r.framesStepped;
            stepped = true;
            ++steps;
            const auto result = r.job->Step();
            if (result == SceneBuildJob::StepResult::Done) built = true;
            if (result == SceneBuildJob::StepResult::Wait) break;
        }
    } catch (const std::exception& e) {
        built = true;
        r.failed = true;
        r.error = e.what();
        Debug::LogError("Scene '" + r.path + "' failed to load: " + r.error);
    }
    buildingScene_ = previousBuilding;
    g_sceneBuildWaits = previousWaits;
    // Lowers the counter directly rather than through ResumeActivation, as the new objects must
    // stay asleep until FinishSpreadLoad.
    if (activationSuspended_ > 0) --activationSuspended_;
    // The build fills the first 0.9 of the progress, so a job that is half done shows 0.45; the
    // rest is left for the wake.
    r.op->SetProgress(0.9f * std::clamp(r.job->progress(), 0.0f, 1.0f));
    return built;
}

void World::PrepareWake(const SceneRequest& r) {
    // The lists the wake appends to grow here, in the frame of the last steps: a large
    // allocation after a build has the allocator merge the many small blocks it freed, for
    // milliseconds.
    const auto* data = FindScene(r.handle);
    if (!data) return;
    // An upper estimate is enough: Transforms and disabled components are counted although
    // EnableComponent will not add them.
    size_t waking = 0;
    size_t hooked[kWorldFrameHookCount] = {};
    for (auto* root : data->roots)
        root->VisitHierarchy(false, [&](const GameObject& go) {
            waking += go.components_.size();
            for (const auto& c : go.components_)
                for (int h = 0; h < kWorldFrameHookCount; ++h) hooked[h] += (c->frameHooks_ >> h) & 1u;
            return true;
        });
    active_.reserve(active_.size() + waking);
    pendingStart_.reserve(pendingStart_.size() + waking);
    for (int h = 0; h < kWorldFrameHookCount; ++h) hookLists_[h].reserve(hookLists_[h].size() + hooked[h]);
}

void World::FinishSpreadLoad(SceneRequest& r) {
    // The job is kept until the next ProcessSceneRequests call, so the cost of freeing it does not
    // fall into the frame of the wake.
    if (r.job) spentJobs_.push_back(std::move(r.job));
    if (r.mode == LoadSceneMode::Single) {
        // The old scenes stay loaded until the new one is fully built. The new one is not yet
        // marked loaded, so LoadedScenes leaves it out of the unloading.
        std::vector<int> old;
        for (auto* d : LoadedScenes()) old.push_back(d->handle);
        for (int h : old) UnloadSceneNow(h, nullptr);
    }
    auto* data = FindScene(r.handle);
    if (!data) return; // never: a scene being built cannot be unloaded
    data->building = false;
    data->loaded = true;
    NoteStructureChange();
    if (r.mode == LoadSceneMode::Single) {
        // Must come before the placeholder is removed: unloading the last old scene makes an empty
        // "Untitled" scene the active one, and the active handle must not point to an erased
        // scene.
        SetActiveSceneHandle(r.handle);
        // Remove a placeholder scene that the single load replaced.
        for (auto it = scenes_.begin(); it != scenes_.end();) {
            bool placeholder = it->first != r.handle && it->first != ddolScene_ && it->second.path.empty() &&
                               it->second.roots.empty() && it->second.name == "Untitled";
            it = placeholder ? scenes_.erase(it) : std::next(it);
        }
    }
    // Walks a copy because an Awake may add roots to this scene or remove them.
    for (auto* root : std::vector<GameObject*>(data->roots))
        if (root->IsAlive() && root->activeSelf()) Activate(root);
    Scene scene(this, r.handle);
    sceneLoaded.Invoke(scene, r.mode);
    r.op->Complete(!r.failed, r.error);
}

// Destroys the scene's roots at once, except those flagged DontSave, which move to the
// DontDestroyOnLoad scene. The root list is copied first, since both ways remove entries from it.
void World::UnloadSceneNow(int handle, AsyncOperation* op) {
    auto* d = FindScene(handle);
    if (!d || !d->loaded) {
        if (op) op->Complete(false, "The scene is not loaded.");
        return;
    }
    d->unloading = true;
    for (auto* root : std::vector<GameObject*>(d->roots)) {
        if (!root->IsAlive()) continue;
        if (HasHideFlag(root->hideFlags, HideFlags::DontSave))
            MoveToScene(root, ddolScene_);
        else
            DestroyGameObjectNow(root);
    }
    Scene scene(this, handle);
    sceneUnloaded.Invoke(scene);
    // Erased after the event, so listeners can still look the scene up, and before a new active
    // scene is chosen, so LoadedScenes cannot offer it again.
    scenes_.erase(handle);
    NoteStructureChange();
    if (activeScene_ == handle) {
        auto loaded = LoadedScenes();
        if (!loaded.empty())
            SetActiveSceneHandle(loaded.front()->handle);
        else
            SetActiveSceneHandle(CreateSceneData("Untitled", "", -1));
    }
    if (op) op->Complete(true);
}

// Builds the whole scene within the call, whatever it costs. Unlike the spread load, a Single load
// unloads the old scenes first and makes the new one active before building, so build code already
// sees it as active.
bool World::LoadSceneNow(const SceneEntry& entry, LoadSceneMode mode, AsyncOperation* op) {
    if (mode == LoadSceneMode::Single) {
        std::vector<int> old;
        for (auto* d : LoadedScenes()) old.push_back(d->handle);
        for (int h : old) UnloadSceneNow(h, nullptr);
    }
    int handle = CreateSceneData(entry.name, entry.path, entry.buildIndex);
    if (mode == LoadSceneMode::Single) SetActiveSceneHandle(handle);
    // Remove a placeholder scene that the single load replaced.
    if (mode == LoadSceneMode::Single) {
        for (auto it = scenes_.begin(); it != scenes_.end();) {
            bool placeholder = it->first != handle && it->first != ddolScene_ && it->second.path.empty() &&
                               it->second.roots.empty() && it->second.name == "Untitled";
            it = placeholder ? scenes_.erase(it) : std::next(it);
        }
    }
    Scene scene(this, handle);
    if (auto* load = dynamic_cast<SceneLoadOperation*>(op)) load->scene = scene;
    int previousBuilding = buildingScene_;
    buildingScene_ = handle;
    SuspendActivation();
    bool ok = true;
    std::string error;
    try {
        if (entry.build) {
            entry.build(*this, scene);
        } else if (entry.steps) {
            auto job = entry.steps(*this, scene, true);
            // Wait results are ignored: the job is stepped again until it is done. A null job
            // counts as an empty scene.
            while (job && job->Step() != SceneBuildJob::StepResult::Done) {
            }
        }
    } catch (const std::exception& e) {
        ok = false;
        error = e.what();
        Debug::LogError("Scene '" + entry.path + "' failed to load: " + error);
    }
    buildingScene_ = previousBuilding;
    if (activationSuspended_ > 0) --activationSuspended_;
    // Runs after a failed build too, so the objects made before the exception are woken and the
    // scene stays loaded; only the result and the operation report the failure.
    if (auto* d = FindScene(handle))
        for (auto* root : std::vector<GameObject*>(d->roots))
            if (root->IsAlive() && root->activeSelf()) Activate(root);
    // By now Awake and OnEnable have run, but Start has not, so listeners can still set up objects
    // before their Start. The operation completes after them.
    sceneLoaded.Invoke(scene, mode);
    if (op) op->Complete(ok, error);
    return ok;
}

} // namespace engine

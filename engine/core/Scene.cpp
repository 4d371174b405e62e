/*
 * Keeps a process-wide list of loadable scenes behind one mutex, and answers scene queries and
 * requests for the current world. A Scene holds just a world pointer and a handle, so its
 * properties look the handle up at every call and fall back to an empty value when nothing is
 * found. Load requests resolve a path, name or index to a registry entry, then hand it to the
 * world's queue; unload requests pass on a handle.
 */
#include "engine/core/Scene.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <mutex>

namespace engine {
namespace {
struct Registry {
    std::mutex mutex;
    // Held by pointer so that an entry keeps its address while the vector grows; the Find methods
    // hand that address out and callers use it after the lock is gone.
    std::vector<std::unique_ptr<SceneEntry>> entries;
};
Registry& Reg() {
    static Registry r;
    return r;
}
// Gives name() and path() something lasting to refer to when the scene is not found.
const std::string kEmpty;
} // namespace

// Cuts at the last slash, then at the first dot, so "scenes/Main.scene.json" gives "Main". A file
// name that begins with a dot comes out empty.
std::string SceneRegistry::NameFromPath(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {
int RegisterEntry(const std::string& path, SceneBuilder build, SceneJobFactory steps) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // A known path keeps its entry and build index. Both callables are overwritten, so registering
    // a stepped build over a plain one also empties the plain one.
    for (auto& e : r.entries)
        if (e->path == path) {
            e->build = std::move(build);
            e->steps = std::move(steps);
            return e->buildIndex;
        }
    auto e = std::make_unique<SceneEntry>();
    e->path = path;
    e->name = SceneRegistry::NameFromPath(path);
    // Taken before the push, so it equals the entry's position in the vector: the third scene gets
    // 2. FindByIndex relies on that.
    e->buildIndex = static_cast<int>(r.entries.size());
    e->build = std::move(build);
    e->steps = std::move(steps);
    r.entries.push_back(std::move(e));
    return r.entries.back()->buildIndex;
}
} // namespace

int SceneRegistry::Register(const std::string& path, SceneBuilder build) { return RegisterEntry(path, std::move(build), {}); }

int SceneRegistry::RegisterSteps(const std::string& path, SceneJobFactory steps) {
    return RegisterEntry(path, {}, std::move(steps));
}

const SceneEntry* SceneRegistry::FindByPath(const std::string& pathOrName) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // A full pass over the paths comes first, so an exact path beats an equal name registered
    // earlier. Among equal names the earliest registration wins.
    for (auto& e : r.entries)
        if (e->path == pathOrName) return e.get();
    for (auto& e : r.entries)
        if (e->name == pathOrName) return e.get();
    return nullptr;
}

const SceneEntry* SceneRegistry::FindByIndex(int buildIndex) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    if (buildIndex < 0 || buildIndex >= static_cast<int>(r.entries.size())) return nullptr;
    return r.entries[static_cast<size_t>(buildIndex)].get();
}

int SceneRegistry::Count() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.entries.size());
}

// Destroys the entries, so pointers from earlier lookups must no longer be used. Indices start
// again from 0.
void SceneRegistry::Clear() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    r.entries.clear();
}

// ---- Scene ----

bool Scene::IsValid() const { return world_ && world_->FindScene(handle_); }
// A scene being unloaded can still be found, so IsValid may be true while this is false.
bool Scene::isLoaded() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    return d && d->loaded && !d->unloading;
}
const std::string& Scene::name() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    return d ? d->name : kEmpty;
}
const std::string& Scene::path() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    return d ? d->path : kEmpty;
}
int Scene::buildIndex() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    return d ? d->buildIndex : -1;
}
int Scene::rootCount() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    return d ? static_cast<int>(d->roots.size()) : 0;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    auto* d = world_ ? world_->FindScene(handle_) : nullptr;
    if (!d) return {};
    return d->roots;
}

// ---- SceneManager ----

Scene SceneManager::GetActiveScene() {
    auto& w = World::Require();
    return Scene(&w, w.activeSceneHandle());
}

bool SceneManager::SetActiveScene(Scene scene) {
    auto& w = World::Require();
    auto* d = w.FindScene(scene.handle());
    // On refusal the active scene stays as it was.
    if (!d || !d->loaded || scene.handle() == w.dontDestroyOnLoadHandle()) return false;
    w.SetActiveSceneHandle(scene.handle());
    return true;
}

Scene SceneManager::GetSceneByPath(const std::string& path) {
    auto& w = World::Require();
    for (auto* d : w.LoadedScenes())
        if (d->path == path) return Scene(&w, d->handle);
    return {};
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    auto& w = World::Require();
    for (auto* d : w.LoadedScenes())
        if (d->name == name) return Scene(&w, d->handle);
    return {};
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    auto& w = World::Require();
    // Scenes made by CreateScene carry -1, so without the second test a query for -1 could return
    // one of them.
    for (auto* d : w.LoadedScenes())
        if (d->buildIndex == buildIndex && buildIndex >= 0) return Scene(&w, d->handle);
    return {};
}

Scene SceneManager::GetSceneAt(int index) {
    auto& w = World::Require();
    auto loaded = w.LoadedScenes();
    if (index < 0 || index >= static_cast<int>(loaded.size()))
        throw ArgumentException("The scene index is out of range.", "index");
    return Scene(&w, loaded[static_cast<size_t>(index)]->handle);
}

int SceneManager::sceneCount() { return static_cast<int>(World::Require().LoadedScenes().size()); }

void SceneManager::LoadScene(const std::string& pathOrName, LoadSceneMode mode) {
    // The entry is looked up now, not when the load runs. It is null for an unknown scene, and the
    // requested text goes along with it.
    World::Require().QueueSceneLoad(SceneRegistry::FindByPath(pathOrName), pathOrName, mode, true);
}
void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    World::Require().QueueSceneLoad(SceneRegistry::FindByIndex(buildIndex), "build index " + std::to_string(buildIndex),
                                    mode, true);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& pathOrName, LoadSceneMode mode) {
    return World::Require().QueueSceneLoad(SceneRegistry::FindByPath(pathOrName), pathOrName, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return World::Require().QueueSceneLoad(SceneRegistry::FindByIndex(buildIndex),
                                           "build index " + std::to_string(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    return World::Require().QueueSceneUnload(scene.handle());
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& pathOrName) {
    Scene s = GetSceneByPath(pathOrName);
    // A path match is preferred to a name match. When both miss, the default Scene's handle 0 is
    // passed on.
    if (!s.IsValid()) s = GetSceneByName(pathOrName);
    return UnloadSceneAsync(s);
}

Scene SceneManager::CreateScene(const std::string& name) {
    auto& w = World::Require();
    // GetSceneByName returns the first match, so a second loaded scene of the same name could not
    // be reached by it.
    for (auto* d : w.LoadedScenes())
        if (d->name == name) throw ArgumentException("A scene named '" + name + "' is already loaded.", "name");
    return Scene(&w, w.CreateSceneData(name, "", -1));
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene scene) {
    if (!go) throw ArgumentNullException("Value cannot be null.", "go");
    if (go->transform()->parent()) throw ArgumentException("Only root objects can be moved to another scene.", "go");
    World::Require().MoveToScene(go, scene.handle());
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return World::Require().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return World::Require().sceneUnloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return World::Require().activeSceneChanged; }

} // namespace engine

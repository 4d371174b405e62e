#pragma once
// Scenes of the content as authored fields name them, and their loads as handles that
// outlive the load. In a file a reference is the scene's content path:
//     "mainScene": "scenes/Main.scene.json"
// The path identifies the scene: it is the reference's asset GUID and its runtime key
// (the text messages show).
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/async/Task.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class SceneReference {
public:
    SceneReference() = default;
    // The path as given (files are read through the codec, which checks and normalises it).
    explicit SceneReference(std::string path) : path_(std::move(path)) {}

    const std::string& AssetGUID() const { return path_; }
    const std::string& RuntimeKey() const { return path_; }
    // Set, and the scene is in the build's scene list.
    bool RuntimeKeyIsValid() const;

    bool operator==(const SceneReference&) const = default;

private:
    std::string path_;
};

// One load of one scene instance; copies share it. Valid from the load until it is
// released (an unload releases it when it ends, unless asked not to).
class SceneLoadHandle {
public:
    SceneLoadHandle() = default;

    bool IsValid() const;
    // False for an invalid handle.
    bool IsDone() const;
    AsyncOperation::Status Status() const;
    float PercentComplete() const;
    // Why the load failed; empty otherwise.
    std::string error() const;
    // The loaded scene: invalid until the load made it, and after the scene unloads.
    Scene Result() const;
    // The engine operation behind the load; null for an invalid handle.
    std::shared_ptr<SceneLoadOperation> operation() const;

    // Completes when the load is done, whatever its status. InvalidOperationException
    // for an invalid handle.
    Task<> ToTask() const;
    // Runs `fn` once the load is done (at once when it is), with this handle.
    // InvalidOperationException for an invalid handle.
    void OnCompleted(std::function<void(SceneLoadHandle)> fn) const;

    // Lets go of the load; the scene stays loaded. Every copy becomes invalid.
    void Release();

    bool operator==(const SceneLoadHandle& o) const { return state_ == o.state_; }

private:
    friend class SceneStreaming;
    struct State {
        std::shared_ptr<SceneLoadOperation> operation;
        bool released = false;
    };
    explicit SceneLoadHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class SceneStreaming {
public:
    // Loads the referenced scene in the current world at the start of the next frame.
    // With activateOnLoad false the load stops at progress 0.9, not done, until
    // operation()->allowSceneActivation is set. An unknown scene fails at once (logged).
    static SceneLoadHandle LoadSceneAsync(const SceneReference& scene, LoadSceneMode mode = LoadSceneMode::Single,
                                          bool activateOnLoad = true, int priority = 100);
    // Unloads the scene instance the handle loaded (after its load, when that is still
    // running) and releases the handle when the unload ends, unless autoReleaseHandle is
    // false. An invalid handle, a failed load or a scene that is gone gives a failed
    // operation.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(SceneLoadHandle handle, bool autoReleaseHandle = true);
};

// In files: the content path as a string (null for none).
template <>
struct FieldCodec<SceneReference> {
    static std::string Name() { return "engine::SceneReference"; }
    static void Copy(SceneReference& dst, const SceneReference& src, CloneContext&) { dst = src; }
    static void ToJson(const SceneReference& v, JsonOut out, WriteContext&);
    static bool FromJson(SceneReference& v, JsonIn j, ReadContext& ctx);
};

} // namespace engine

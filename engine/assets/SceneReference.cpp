/*
 * Loads and unloads scenes through handles whose copies share one state: the load operation and a
 * released flag. Releasing one copy therefore makes all of them invalid, and the getters then
 * answer neutral values while ToTask and OnCompleted throw. Unloading is chained onto the end of
 * the load, so it can be asked for while the load is still running. References are stored in JSON
 * as a content path, or as null when empty.
 */
#include "engine/assets/SceneReference.h"

#include "engine/assets/ContentFile.h"
#include "engine/base/Exceptions.h"
#include "engine/core/OperationTask.h"
#include "engine/core/World.h"

namespace engine {

// A path that is set but not known to the scene registry does not count as valid.
bool SceneReference::RuntimeKeyIsValid() const { return !path_.empty() && SceneRegistry::FindByPath(path_); }

// ---- SceneLoadHandle ----

bool SceneLoadHandle::IsValid() const { return state_ && !state_->released; }
bool SceneLoadHandle::IsDone() const { return IsValid() && state_->operation->isDone(); }
AsyncOperation::Status SceneLoadHandle::Status() const {
    return IsValid() ? state_->operation->status() : AsyncOperation::Status::None;
}
float SceneLoadHandle::PercentComplete() const { return IsValid() ? state_->operation->progress() : 0.0f; }
std::string SceneLoadHandle::error() const { return IsValid() ? state_->operation->error() : std::string(); }

Scene SceneLoadHandle::Result() const {
    if (!IsValid()) return {};
    const Scene& scene = state_->operation->scene;
    // A scene that is not loaded yet, or has been unloaded since, is answered as an empty Scene.
    return scene.isLoaded() ? scene : Scene();
}

std::shared_ptr<SceneLoadOperation> SceneLoadHandle::operation() const {
    return IsValid() ? state_->operation : nullptr;
}

Task<> SceneLoadHandle::ToTask() const {
    if (!IsValid()) throw InvalidOperationException("The scene load handle is not valid.");
    return engine::ToTask(state_->operation);
}

void SceneLoadHandle::OnCompleted(std::function<void(SceneLoadHandle)> fn) const {
    if (!IsValid()) throw InvalidOperationException("The scene load handle is not valid.");
    // Weak: a load that never ends must not keep its handle alive through its own callback.
    std::weak_ptr<State> weak = state_;
    state_->operation->OnCompleted([weak, fn = std::move(fn)](AsyncOperation&) {
        // Without any handle left the callback is skipped. If the state was released but is still
        // held, fn does run, with a handle that is not valid.
        if (auto state = weak.lock()) fn(SceneLoadHandle(state));
    });
}

void SceneLoadHandle::Release() {
    // This only sets the flag; it neither stops the load nor unloads the scene.
    if (state_) state_->released = true;
}

// ---- SceneStreaming ----

SceneLoadHandle SceneStreaming::LoadSceneAsync(const SceneReference& scene, LoadSceneMode mode, bool activateOnLoad,
                                               int priority) {
    auto state = std::make_shared<SceneLoadHandle::State>();
    auto op = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync(scene.AssetGUID(), mode));
    if (!op) throw InvalidOperationException("The scene manager did not answer a scene load."); // never: it always does
    // Both settings are applied to the operation before the caller receives a handle to it.
    op->priority = priority;
    op->allowSceneActivation = activateOnLoad;
    state->operation = std::move(op);
    return SceneLoadHandle(std::move(state));
}

std::shared_ptr<AsyncOperation> SceneStreaming::UnloadSceneAsync(SceneLoadHandle handle, bool autoReleaseHandle) {
    auto result = std::make_shared<AsyncOperation>();
    if (!handle.IsValid()) {
        result->Complete(false, "The scene load handle is not valid.");
        return result;
    }
    // Weak: a load that never ends must not keep its handle alive through its own callback.
    std::weak_ptr<SceneLoadHandle::State> weak = handle.state_;
    auto release = [weak, autoReleaseHandle] {
        if (auto state = weak.lock(); state && autoReleaseHandle) state->released = true;
    };
    // If the load has already failed, or its scene is gone, there is nothing to unload; the handle
    // is still released when asked for, and the result fails.
    auto start = [result, release](AsyncOperation& load) {
        // The cast holds because this callback is attached only to the handle's own
        // SceneLoadOperation.
        auto& loaded = static_cast<SceneLoadOperation&>(load);
        if (load.status() != AsyncOperation::Status::Succeeded || !loaded.scene.isLoaded()) {
            release();
            result->Complete(false, "The scene is not loaded.");
            return;
        }
        auto unload = SceneManager::UnloadSceneAsync(loaded.scene);
        unload->OnCompleted([result, release](AsyncOperation& done) {
            // The handle is released before the result completes, so whoever waits on the result
            // already finds it invalid.
            release();
            result->Complete(done.status() == AsyncOperation::Status::Succeeded, done.error());
        });
    };
    handle.operation()->OnCompleted(std::move(start));
    return result;
}

// ---- codec ----

void FieldCodec<SceneReference>::ToJson(const SceneReference& v, JsonOut out, WriteContext&) {
    // An empty reference is written as null, which FromJson turns back into an empty one.
    if (v.AssetGUID().empty())
        out.Null();
    else
        out.String(v.AssetGUID());
}

bool FieldCodec<SceneReference>::FromJson(SceneReference& v, JsonIn j, ReadContext& ctx) {
    if (j.is_null()) {
        v = SceneReference();
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected the content path of a scene (a string) or null");
        return false;
    }
    // The reference is replaced only after the path has been normalized, so a refused value leaves
    // v as it was.
    std::string path, why;
    if (!NormalizeContentPath(j.get_string(), path, why)) {
        ctx.Error(why);
        return false;
    }
    v = SceneReference(std::move(path));
    return true;
}

} // namespace engine

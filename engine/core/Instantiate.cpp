/*
 * Copies an object hierarchy in passes while the world holds back activation. Builder first makes
 * all the objects, then components are added, then authored fields are copied using the
 * original-to-copy map in CloneContext. Hooks registered by type and the caller's placement step
 * follow, and only then is activation released for the new root. The public Instantiate functions
 * check the original, fill a CloneSpec and leave the work to CloneHierarchy; the component
 * versions look up their result in the map afterwards.
 */
#include "engine/core/Instantiate.h"

#include "engine/core/Behaviour.h"
#include "engine/core/CloneHooks.h"
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Registry shared by all clones, keyed by a component's type; `mutex` guards `hooks`.
struct AfterCloneHooks {
    std::mutex mutex;
    std::unordered_map<std::type_index, AfterCloneHook> hooks;
};

AfterCloneHooks& Hooks() {
    // Built on first use, so a hook can be registered during static initialisation of another
    // source file.
    static AfterCloneHooks hooks;
    return hooks;
}

// Looks up the exact dynamic type, so a hook set for a base class is not found for a derived one.
// The hook is returned by value and runs after the lock is gone; it may therefore call
// SetAfterClone or clone again without deadlocking on this non-recursive mutex.
AfterCloneHook HookFor(const Component& c) {
    auto& h = Hooks();
    std::lock_guard lock(h.mutex);
    auto it = h.hooks.find(std::type_index(typeid(c)));
    return it == h.hooks.end() ? AfterCloneHook() : it->second;
}

// Holds Awake/OnEnable of new objects until the copy is complete.
class ActivationHold {
public:
    explicit ActivationHold(World& world) : world_(world) { world_.SuspendActivation(); }
    ~ActivationHold() {
        // Reached when cloning throws: activation is resumed with no root, so the suspend is still
        // paired with a resume.
        if (!released_) world_.ResumeActivation(nullptr);
    }
    ActivationHold(const ActivationHold&) = delete;
    ActivationHold& operator=(const ActivationHold&) = delete;
    void Release(GameObject* root) {
        // Set before resuming, so that the destructor doesn't resume a second time if
        // ResumeActivation throws.
        released_ = true;
        world_.ResumeActivation(root);
    }

private:
    World& world_;
    bool released_ = false;
};

struct Builder {
    const detail::CloneSpec& spec;
    CloneContext& ctx;
    // Original and copy pairs, parents before children; the later passes walk this list in order.
    std::vector<std::pair<const GameObject*, GameObject*>> objects;

    GameObject* Make(const std::string& name, bool active) {
        return spec.makeObject ? spec.makeObject(name, active) : GameObject::Create(name, active);
    }

    // Makes one object and then its children recursively, recording both the object and its
    // Transform in the map. Only the root takes spec.rootName or the "(Clone)" suffix; children
    // keep their names.
    GameObject* CopyObject(const GameObject& original, Transform* parent, bool isRoot) {
        std::string name = isRoot ? (spec.rootName.empty() ? original.name() + "(Clone)" : spec.rootName)
                                  : original.name();
        GameObject* copy = Make(name, original.activeSelf());
        copy->layer = original.layer;
        copy->SetTag(original.tag());
        ctx.Map(&original, copy);
        ctx.Map(original.transform(), copy->transform());
        objects.emplace_back(&original, copy);
        Transform* from = original.transform();
        Transform* to = copy->transform();
        if (isRoot && (!parent || spec.worldPositionStays)) {
            // At the scene root with the original's world pose, kept when parenting.
            to->SetLocalPosition(from->position());
            to->SetLocalRotation(from->rotation());
            to->SetLocalScale(from->localScale());
            if (parent) to->SetParent(parent, true);
        } else {
            // Parented first without keeping the world pose, then given the original's local pose,
            // so the copy sits relative to its new parent as the original did to its own.
            to->SetParent(parent, false);
            to->SetLocalPosition(from->localPosition());
            to->SetLocalRotation(from->localRotation());
            to->SetLocalScale(from->localScale());
        }
        for (Transform* child : original.transform()->Children())
            CopyObject(*child->gameObject(), copy->transform(), false);
        return copy;
    }
};

} // namespace

namespace detail {

GameObject* CloneHierarchy(const GameObject& original, const CloneSpec& spec, CloneContext& ctx) {
    World& world = World::Require();
    if (&original.world() != &world)
        throw InvalidOperationException("Can't instantiate '" + original.name() +
                                        "' here: it belongs to another world.");
    // Declared outside the try block, so on failure the catch block destroys the partial copy
    // before this hold resumes activation.
    ActivationHold hold(world);
    Builder b{spec, ctx, {}};
    GameObject* root = nullptr;
    try {
        root = b.CopyObject(original, spec.parent, true);
        // Every object exists before any field is copied, so references can be remapped.
        std::vector<std::pair<const Component*, Component*>> components;
        for (auto& [from, to] : b.objects) {
            auto& list = from->components();
            for (size_t i = 1; i < list.size(); ++i) { // [0] is the Transform, made with the object
                const Component* c = list[i].get();
                // A component already due for destruction is left out and gets no entry in the
                // map.
                if (c->IsDestroyRequested()) continue;
                auto fresh = c->CreateSame();
                if (!fresh) {
                    Debug::LogWarning("Instantiate: " + detail::DynamicTypeName(c) + " on '" + from->name() +
                                          "' can't be copied (it has no clone factory); the copy goes without it.",
                                      from);
                    continue;
                }
                Component* made = to->AddComponent(std::move(fresh));
                // Copies the component's own enabled flag while activation is still held, so it is
                // in place before the copy activates.
                if (auto* behaviour = dynamic_cast<Behaviour*>(made)) behaviour->SetEnabled(c->IsEnabledFlag());
                ctx.Map(c, made);
                components.emplace_back(c, made);
            }
        }
        for (auto& [from, to] : b.objects) CopyAuthoredFields(*to->transform(), *from->transform(), ctx);
        for (auto& [from, to] : components) CopyAuthoredFields(*to, *from, ctx);
        // Parents before their children, as the objects were made.
        const bool rootKeepsWorldPose = !spec.parent || spec.worldPositionStays;
        for (auto& [from, to] : components) {
            if (rootKeepsWorldPose && to->gameObject() == root) continue;
            if (AfterCloneHook hook = HookFor(*to)) hook(*to, *from);
        }
        // After the fields and hooks, so neither can overwrite the placement, and before
        // activation, so Awake sees the final pose.
        if (spec.place) spec.place(*root, ctx);
    } catch (...) {
        // Only a copy made of world-owned objects is destroyed here; objects from spec.makeObject
        // are left to whoever supplied that function.
        if (root && !spec.makeObject) world.DestroyImmediate(root);
        throw;
    }
    // Outside the try block: an exception during activation doesn't destroy the finished copy.
    hold.Release(root);
    return root;
}

} // namespace detail

void SetAfterClone(std::type_index type, AfterCloneHook hook) {
    auto& h = Hooks();
    std::lock_guard lock(h.mutex);
    // Replaces any hook set earlier for the same type.
    h.hooks[type] = std::move(hook);
}

GameObject* Instantiate(const GameObject* original) { return Instantiate(original, nullptr, false); }

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!IsAlive(original)) throw ArgumentException("The Object you want to instantiate is null.", "original");
    CloneContext ctx;
    detail::CloneSpec spec;
    spec.parent = parent;
    spec.worldPositionStays = worldPositionStays;
    return detail::CloneHierarchy(*original, spec, ctx);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!IsAlive(original)) throw ArgumentException("The Object you want to instantiate is null.", "original");
    CloneContext ctx;
    detail::CloneSpec spec;
    spec.parent = parent;
    // Keeps the world scale under `parent`; the position and rotation taken from the original are
    // then replaced by `place`.
    spec.worldPositionStays = true;
    // Capturing by reference is enough, because CloneHierarchy runs `place` before it returns.
    spec.place = [&](GameObject& root, CloneContext&) { root.transform()->SetPositionAndRotation(position, rotation); };
    return detail::CloneHierarchy(*original, spec, ctx);
}

Component* InstantiateComponent(const Component* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!IsAlive(original) || !original->gameObject())
        throw ArgumentException("The Object you want to instantiate is null.", "original");
    CloneContext ctx;
    detail::CloneSpec spec;
    spec.parent = parent;
    spec.worldPositionStays = true;
    spec.place = [&](GameObject& root, CloneContext&) { root.transform()->SetPositionAndRotation(position, rotation); };
    detail::CloneHierarchy(*original->gameObject(), spec, ctx);
    // The whole object is cloned, and the map then tells which new component stands for
    // `original`.
    return dynamic_cast<Component*>(ctx.CopyOf(original));
}

Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays) {
    if (!IsAlive(original) || !original->gameObject())
        throw ArgumentException("The Object you want to instantiate is null.", "original");
    CloneContext ctx;
    detail::CloneSpec spec;
    spec.parent = parent;
    spec.worldPositionStays = worldPositionStays;
    detail::CloneHierarchy(*original->gameObject(), spec, ctx);
    return dynamic_cast<Component*>(ctx.CopyOf(original));
}

} // namespace engine

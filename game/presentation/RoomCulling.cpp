/*
 * Turns trigger reports into render layer changes. The probe's reports maintain the manager's
 * active volumes; each change updates the additive objects and the moving objects at once, and
 * restarts a coroutine that switches whole rooms over several frames. Moving objects keep their
 * own list of touched volumes and ask the manager whether one of them is active or neighbours an
 * active one. Both sides must stay in step: the object's list decides the answer, the manager's
 * list decides who is asked again when the probe moves.
 */
#include "game/presentation/RoomCulling.h"

#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace Orvane::Presentation {

namespace {

// A dead reference matches nothing, not even a null item.
template <class T>
bool Holds(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.IsAlive() && r.Get() == item; });
}

template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    if (!Holds(list, item)) list.emplace_back(item);
}

// Drops dead references along with the item, so the list is tidied on each removal.
template <class T>
void RemoveAll(std::vector<engine::Ref<T>>& list, const T* item) {
    std::erase_if(list, [&](const engine::Ref<T>& r) { return !r.IsAlive() || r.Get() == item; });
}

} // namespace

// ---- RoomRendererList

void RoomRendererList::Reflect(engine::FieldVisitor& v) { v("sceneryRoots", sceneryRoots); }

void RoomRendererList::Start() { CollectRenderers(); }

// The layer an object has at this moment becomes the one SetDefaultLayer restores, so this must
// run while the room is shown. Collected while hidden, the objects would have "Hidden" recorded as
// their home layer.
void RoomRendererList::CollectRenderers() {
    layerHidden = engine::LayerMask::NameToLayer("Hidden");
    layerPickup = engine::LayerMask::NameToLayer("Pickupable");
    renderObjects.clear();
    // A scenery root that also lies under this object has its renderers listed twice. Both entries
    // carry the same layer, since collecting changes none, so switching gives the same result.
    std::vector<engine::GameObject*> roots{gameObject()};
    for (auto& root : sceneryRoots)
        if (auto* go = root.Get()) roots.push_back(go);
    auto collect = [&]<class T>(engine::GameObject* root) {
        for (auto* c : root->GetComponentsInChildren<T>(true)) {
            engine::GameObject* go = c->gameObject();
            // Left out of the list, so hiding or showing the room never touches the layer of a
            // pickup.
            if (go->layer == layerPickup) continue;
            renderObjects.push_back({go, go->layer});
        }
    };
    for (auto* root : roots) collect.template operator()<engine::render::Renderer>(root);
    for (auto* root : roots) collect.template operator()<engine::ui::Canvas>(root);
}

void RoomRendererList::SetHiddenLayer() {
    // The index is -1 until CollectRenderers has run, so an earlier call does nothing instead of
    // writing an invalid layer.
    if (layerHidden < 0) return;
    for (auto& r : renderObjects)
        if (auto* go = r.renderObject.Get()) go->layer = layerHidden;
}

void RoomRendererList::SetDefaultLayer() {
    for (auto& r : renderObjects)
        if (auto* go = r.renderObject.Get()) go->layer = r.renderLayer;
}

// ---- OcclusionVolumeManager

void OcclusionVolumeManager::OcclusionVolumeList::Reflect(engine::FieldVisitor& v) {
    v("triggerVolume", triggerVolume);
    v("neighborVolumes", neighborVolumes);
    v("roomRenderers", roomRenderers);
    v("additiveObjects", additiveObjects);
}

void OcclusionVolumeManager::Reflect(engine::FieldVisitor& v) {
    v("occlusionVolumeList", occlusionVolumeList);
    v("updateOverFrames", updateOverFrames);
}

// Gathers the additive objects of the whole table and maps each trigger collider to its entry. The
// map stores positions in occlusionVolumeList, so entries must not be reordered or removed
// afterwards without building it again.
void OcclusionVolumeManager::Start() {
    additiveObjects.clear();
    for (auto& entry : occlusionVolumeList)
        additiveObjects.insert(additiveObjects.end(), entry.additiveObjects.begin(), entry.additiveObjects.end());
    occlusionVolumeMap.clear();
    for (size_t i = 0; i < occlusionVolumeList.size(); ++i) {
        const engine::physics::Collider* volume = occlusionVolumeList[i].triggerVolume.Get();
        if (!volume) {
            engine::Debug::LogError("Occlusion volume " + std::to_string(i) + " has no trigger collider; it is skipped.", this);
            continue;
        }
        // A volume listed twice would make its rooms count twice: the first entry holds.
        if (!occlusionVolumeMap.emplace(volume->GetInstanceID(), i).second)
            engine::Debug::LogError("Occlusion volume " + std::to_string(i) + " repeats the trigger collider '" +
                                        volume->gameObject()->name() + "'; the repeat is skipped.",
                                    this);
    }
}

// Doubles as the test for whether a collider is an occlusion volume: null and unregistered
// colliders both give null. The pointer leads into the vector and holds only until that is
// resized.
OcclusionVolumeManager::OcclusionVolumeList* OcclusionVolumeManager::EntryOf(const engine::physics::Collider* volume) {
    if (!volume) return nullptr;
    auto it = occlusionVolumeMap.find(volume->GetInstanceID());
    return it == occlusionVolumeMap.end() ? nullptr : &occlusionVolumeList[it->second];
}

const OcclusionVolumeManager::OcclusionVolumeList* OcclusionVolumeManager::EntryOf(const engine::physics::Collider* volume) const {
    return const_cast<OcclusionVolumeManager*>(this)->EntryOf(volume);
}

// Recomputes additive objects and rooms from the current active volumes; moving objects are not
// asked again here.
void OcclusionVolumeManager::ForceRecalculate() {
    AdditiveUpdate();
    RestartUpdateVisible();
}

// Adds one entry per call without looking for an earlier one, and RemoveDynamicObject takes out
// one, so the calls have to be paired.
void OcclusionVolumeManager::AddDynamicObject(DynamicObjectOcclusion* dynamicObject, engine::physics::Collider* volume) {
    if (auto* entry = EntryOf(volume)) entry->dynamicObjects.emplace_back(dynamicObject);
}

void OcclusionVolumeManager::RemoveDynamicObject(DynamicObjectOcclusion* dynamicObject, engine::physics::Collider* volume) {
    auto* entry = EntryOf(volume);
    if (!entry) return;
    auto& list = entry->dynamicObjects;
    // Compares the stored pointer without requiring the reference to count as alive.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.UncheckedPtr() == dynamicObject; });
    if (it != list.end()) list.erase(it);
}

// Neighbourhood runs one way. If A is active and lists B, an object in B is drawn; if B is active
// and does not list A, an object in A is not.
bool OcclusionVolumeManager::ContainsActiveVolume(const engine::physics::Collider* volume) const {
    if (!volume) return false;
    for (const auto& active : activeVolumes) {
        const engine::physics::Collider* a = active.Get();
        if (!a) continue;
        if (a == volume) return true;
        for (const auto& entry : occlusionVolumeList)
            if (entry.triggerVolume.Get() == a && Holds(entry.neighborVolumes, volume)) return true;
    }
    return false;
}

void OcclusionVolumeManager::OnTriggerEnter(engine::physics::Collider* other) { ProbeChanged(other, true); }
void OcclusionVolumeManager::OnTriggerExit(engine::physics::Collider* other) { ProbeChanged(other, false); }

void OcclusionVolumeManager::ProbeChanged(engine::physics::Collider* volume, bool entered) {
    if (!EntryOf(volume)) return;
    // Copied before the edit so that DynamicObjectsUpdate still reaches the volume just left. The
    // edit must in turn come before the updates, because they read activeVolumes.
    const auto previous = activeVolumes;
    if (entered)
        AddOnce(activeVolumes, volume);
    else
        RemoveAll(activeVolumes, volume);
    AdditiveUpdate();
    DynamicObjectsUpdate(previous);
    RestartUpdateVisible();
}

// Collects what the active volumes show first, then assigns layers, so an object listed by two
// volumes stays drawn while either is active. Shown objects go to "Default", whatever layer they
// had before.
void OcclusionVolumeManager::AdditiveUpdate() {
    std::vector<const engine::GameObject*> shown;
    for (const auto& active : activeVolumes)
        if (const auto* entry = EntryOf(active.Get()))
            for (const auto& o : entry->additiveObjects) shown.push_back(o.Get());
    const int layerDefault = engine::LayerMask::NameToLayer("Default");
    const int layerHidden = engine::LayerMask::NameToLayer("Hidden");
    for (const auto& o : additiveObjects) {
        engine::GameObject* go = o.Get();
        if (!go) continue;
        const bool drawn = std::find(shown.begin(), shown.end(), go) != shown.end();
        const int layer = drawn ? layerDefault : layerHidden;
        // A layer name the project lacks leaves the object as it is.
        if (layer >= 0) go->layer = layer;
    }
}

// Asks again only the objects whose answer can have changed: those in the old and new active
// volumes and in the neighbours of both. Leaving A while still in B also covers C, a neighbour of
// A, whose objects are hidden unless B lists C or they touch another visible volume.
void OcclusionVolumeManager::DynamicObjectsUpdate(const std::vector<engine::Ref<engine::physics::Collider>>& previous) {
    std::vector<engine::Ref<engine::physics::Collider>> affected;
    auto add = [&](const std::vector<engine::Ref<engine::physics::Collider>>& volumes) {
        for (const auto& v : volumes) {
            engine::physics::Collider* c = v.Get();
            if (!c) continue;
            AddOnce(affected, c);
            if (const auto* entry = EntryOf(c))
                for (const auto& n : entry->neighborVolumes)
                    if (n.IsAlive()) AddOnce(affected, n.Get());
        }
    };
    add(activeVolumes);
    add(previous);
    for (const auto& v : affected) {
        auto* entry = EntryOf(v.Get());
        if (!entry) continue;
        auto& list = entry->dynamicObjects;
        // Runs backwards so that erasing a dead entry does not shift those still to be visited.
        for (size_t i = list.size(); i-- > 0;) {
            if (i >= list.size()) continue; // an update may unregister others
            DynamicObjectOcclusion* d = list[i].Get();
            if (!d) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                continue;
            }
            d->UpdateVisibility(false);
        }
    }
}

// Abandons a pass that is still running. That loses nothing, because previousHiddenRoomRenders
// records each room as it is switched and the new pass continues from there.
void OcclusionVolumeManager::RestartUpdateVisible() {
    if (updateRoutine) StopCoroutine(updateRoutine);
    updateRoutine = {};
    updateRoutine = StartCoroutine(UpdateVisibleOverFrames());
}

engine::Routine OcclusionVolumeManager::UpdateVisibleOverFrames() {
    // Waits before counting, so several reports in one frame, each restarting the routine, end in
    // a single count over the final set.
    co_yield nullptr;
    roomCountMap.clear();
    std::vector<engine::Ref<engine::physics::Collider>> snapshot = activeVolumes;
    // A room must be counted this many times to be hidden. With A listing R1 and R2, B listing R2
    // and R3, and the probe in both, needed is 2 and the counts are 1, 2 and 1: only R2 goes.
    const int needed = int(snapshot.size());
    for (const auto& volume : snapshot) {
        for (const auto& entry : occlusionVolumeList) {
            if (!volume.IsAlive() || entry.triggerVolume.Get() != volume.Get()) continue;
            for (const auto& room : entry.roomRenderers) {
                if (!room.IsAlive()) continue;
                auto it = std::find_if(roomCountMap.begin(), roomCountMap.end(), [&](const auto& p) { return p.first == room; });
                if (it == roomCountMap.end())
                    roomCountMap.emplace_back(room, 1);
                else
                    ++it->second;
            }
        }
    }
    currentHiddenRoomRenders.clear();
    // A room goes only when every active volume asks for it; with none active nothing does.
    if (needed > 0)
        for (const auto& [room, count] : roomCountMap)
            if (count >= needed) currentHiddenRoomRenders.push_back(room);

    // Rooms visited per frame, at least one. With 4 rooms to hide, 5 others hidden and
    // updateOverFrames 3, the step is 9 / 3 = 3. The loops make 4 and then 9 visits, as the new
    // rooms join the second list, so the pass yields 4 times. A setting of 0 or less gives step 1,
    // the slowest pace.
    const int step = std::max(1, updateOverFrames > 0
                                     ? int(currentHiddenRoomRenders.size() + previousHiddenRoomRenders.size()) / updateOverFrames
                                     : 1);
    int visited = 0;
    for (size_t i = 0; i < currentHiddenRoomRenders.size(); ++i) {
        RoomRendererList* room = currentHiddenRoomRenders[i].Get();
        // Rooms already hidden are skipped, yet still count as a visit. A room is recorded right
        // after it is hidden, with no yield between, so an interrupted pass leaves a true record.
        if (room && !Holds(previousHiddenRoomRenders, room)) {
            room->SetHiddenLayer();
            previousHiddenRoomRenders.emplace_back(room);
        }
        if (++visited % step == 0) co_yield nullptr;
    }
    // Restores rooms no longer wanted hidden, only after the hiding loop is through. Running
    // backwards keeps the remaining indices valid across erasures.
    for (size_t i = previousHiddenRoomRenders.size(); i-- > 0;) {
        if (i >= previousHiddenRoomRenders.size()) continue;
        RoomRendererList* room = previousHiddenRoomRenders[i].Get();
        if (!room) {
            previousHiddenRoomRenders.erase(previousHiddenRoomRenders.begin() + std::ptrdiff_t(i));
        } else if (!Holds(currentHiddenRoomRenders, room)) {
            room->SetDefaultLayer();
            previousHiddenRoomRenders.erase(previousHiddenRoomRenders.begin() + std::ptrdiff_t(i));
        }
        if (++visited % step == 0) co_yield nullptr;
    }
    // Forgets the finished routine so the next restart does not try to stop it.
    updateRoutine = {};
}

// ---- DynamicObjectOcclusion

void DynamicObjectOcclusion::Reflect(engine::FieldVisitor& v) {
    v("RootObject", RootObject);
    v("Layers", Layers);
}

void DynamicObjectOcclusion::Awake() {
    occlusionLayer = engine::LayerMask::NameToLayer("Occlusion");
    hiddenLayer = engine::LayerMask::NameToLayer("Hidden");
    if (!RootObject.IsSet()) RootObject = gameObject();
    // Puts the root's name in front, for example "Ape (Probe)" for an object "Probe" whose root is
    // "Ape".
    if (auto* root = RootObject.Get(); root && root != gameObject())
        gameObject()->SetName(root->name() + " (" + gameObject()->name() + ")");
    CacheActiveObjects();
}

bool DynamicObjectOcclusion::ShouldCheckOcclusion() const {
    const auto* manager = OcclusionVolumeManager::Instance();
    return manager && manager->enabled();
}

void DynamicObjectOcclusion::CacheActiveObjects() {
    // Own layers come back before they are read. Otherwise a culled object would be seen on the
    // hidden layer, and either fail the mask or have that layer stored as its own.
    RevertHidden();
    activeObjects.clear();
    engine::GameObject* root = RootObject.Get();
    if (!root) return;
    for (auto* r : root->GetComponentsInChildren<engine::render::Renderer>(true)) {
        engine::GameObject* go = r->gameObject();
        if (Layers.Contains(go->layer)) activeObjects.push_back({go, go->layer});
    }
}

void DynamicObjectOcclusion::RevertHidden() {
    if (!ShouldCheckOcclusion()) return;
    for (auto& r : activeObjects)
        if (auto* go = r.Object.Get()) go->layer = r.Layer;
}

// Pass true when the renderers under the root have changed, false when only volumes have. An
// object touching no volume counts as not visible, since any_of over an empty list is false.
void DynamicObjectOcclusion::UpdateVisibility(bool cacheActiveObjects) {
    if (!ShouldCheckOcclusion()) return;
    if (cacheActiveObjects) CacheActiveObjects();
    const auto* manager = OcclusionVolumeManager::Instance();
    const bool visible = std::any_of(activeVolumes.begin(), activeVolumes.end(),
                                     [&](const auto& v) { return manager->ContainsActiveVolume(v.Get()); });
    for (auto& r : activeObjects)
        if (auto* go = r.Object.Get()) go->layer = visible ? r.Layer : hiddenLayer;
}

void DynamicObjectOcclusion::OnTriggerEnter(engine::physics::Collider* other) {
    if (!ShouldCheckOcclusion() || !other) return;
    auto* manager = OcclusionVolumeManager::Instance();
    // The layer test comes first and cheaply; the table test then rejects colliders on that layer
    // that the manager does not know.
    if (other->gameObject()->layer == occlusionLayer && manager->EntryOf(other)) {
        AddOnce(activeVolumes, other);
        manager->AddDynamicObject(this, other);
    }
    UpdateVisibility(false);
}

void DynamicObjectOcclusion::OnTriggerExit(engine::physics::Collider* other) {
    if (!ShouldCheckOcclusion() || !other) return;
    auto* manager = OcclusionVolumeManager::Instance();
    if (other->gameObject()->layer == occlusionLayer && manager->EntryOf(other)) {
        // Undoes both halves of the entry: the object's own list and its registration with the
        // manager.
        RemoveAll(activeVolumes, other);
        manager->RemoveDynamicObject(this, other);
    }
    UpdateVisibility(false);
}

// Unregisters from each volume it still touches, so the manager stops calling it. Layers are left
// as they are.
void DynamicObjectOcclusion::OnDisable() {
    if (!ShouldCheckOcclusion()) return;
    auto* manager = OcclusionVolumeManager::Instance();
    for (auto& entry : manager->occlusionVolumeList)
        if (engine::physics::Collider* volume = entry.triggerVolume.Get(); volume && Holds(activeVolumes, volume))
            manager->RemoveDynamicObject(this, volume);
    activeVolumes.clear();
}

void DynamicObjectOcclusion::RevertHiddenOf(engine::GameObject* item) {
    if (!item) return;
    for (auto* d : item->GetComponentsInChildren<DynamicObjectOcclusion>(true)) d->RevertHidden();
}

// Passes true because the carrier's set of renderers has just changed and must be collected anew.
void DynamicObjectOcclusion::UpdateVisibilityOf(engine::GameObject* carrier) {
    if (!carrier) return;
    for (auto* d : carrier->GetComponentsInChildren<DynamicObjectOcclusion>(true)) d->UpdateVisibility(true);
}

// ---- FogDisabler

void FogDisabler::Reflect(engine::FieldVisitor& v) { v("defaultFogDensity", defaultFogDensity); }

void FogDisabler::Methods(engine::MethodList& m) {
    m("HideFog", &FogDisabler::HideFog);
    m("ResetFog", &FogDisabler::ResetFog);
}

void FogDisabler::HideFog() { engine::render::RenderSettings::SetFogDensity(0); }
// Returns to the configured density, not to whatever the scene had before HideFog.
void FogDisabler::ResetFog() { engine::render::RenderSettings::SetFogDensity(defaultFogDensity); }

// ---- FollowMainCamera

void FollowMainCamera::LateUpdate() {
    // Copies the position only, not the rotation, and in LateUpdate, after the frame's ordinary
    // updates. Without a main camera the object stays where it was.
    if (auto* camera = engine::render::Camera::main()) transform()->SetPosition(camera->transform()->position());
}

} // namespace Orvane::Presentation

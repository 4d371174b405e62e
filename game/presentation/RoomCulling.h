#pragma once
// Room visibility culling. The ship is cut into occlusion volumes (trigger colliders on the
// "Occlusion" layer); a probe on the manager's object travels with the camera, and the
// volumes it touches decide which rooms' scenery, which extra objects and which moving
// objects are drawn. Hidden things move to the "Hidden" render layer, which no camera
// draws, and back to the layer they had; nothing is deactivated, so physics and game logic
// go on. Room switches are spread over frames so a doorway crossing does not move thousands
// of renderers at once.
#include "engine/assets/LayerMask.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/utilities/Singleton.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvane::Presentation {

class DynamicObjectOcclusion;

// The renderers of a room's scenery, hidden together.
class RoomRendererList : public engine::Behaviour {
    ENGINE_COMPONENT(RoomRendererList)
public:
    struct RenderObjects {
        engine::Ref<engine::GameObject> renderObject;
        int renderLayer = 0;
    };
    std::vector<RenderObjects> renderObjects;
    int layerHidden = -1;
    int layerPickup = -1;
    // Scenery elsewhere in the scene that belongs to this room as well: a map whose room
    // scenery is not parented under one object lists the room's objects here.
    std::vector<engine::Ref<engine::GameObject>> sceneryRoots;

    void Reflect(engine::FieldVisitor& v) override;

    // Every renderer and canvas under this object and the scenery roots, inactive ones
    // included, except those on "Pickupable", with the layer each has now.
    void CollectRenderers();
    void SetHiddenLayer();
    void SetDefaultLayer();

protected:
    void Start() override;
};

class OcclusionVolumeManager : public Utils::Singleton<OcclusionVolumeManager>, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(OcclusionVolumeManager)
public:
    struct OcclusionVolumeList {
        engine::Ref<engine::physics::Collider> triggerVolume;
        // Volumes seen from this one: a moving object inside one of them stays drawn.
        std::vector<engine::Ref<engine::physics::Collider>> neighborVolumes;
        // Hidden while the probe is in this volume.
        std::vector<engine::Ref<RoomRendererList>> roomRenderers;
        // Drawn only while the probe is in this very volume.
        std::vector<engine::Ref<engine::GameObject>> additiveObjects;
        // The moving objects touching this volume now (run time).
        std::vector<engine::Ref<DynamicObjectOcclusion>> dynamicObjects;
        void Reflect(engine::FieldVisitor& v);
    };

    std::vector<OcclusionVolumeList> occlusionVolumeList;
    int updateOverFrames = 3;

    // Trigger collider (by instance id) to its entry of the table; built at start.
    std::unordered_map<int, size_t> occlusionVolumeMap;
    std::vector<engine::Ref<engine::physics::Collider>> activeVolumes;
    std::vector<engine::Ref<RoomRendererList>> previousHiddenRoomRenders;
    std::vector<engine::Ref<RoomRendererList>> currentHiddenRoomRenders;
    std::vector<std::pair<engine::Ref<RoomRendererList>, int>> roomCountMap;
    std::vector<engine::Ref<engine::GameObject>> additiveObjects;
    engine::Coroutine updateRoutine;

    void Reflect(engine::FieldVisitor& v) override;
    bool IsPersistentSingleton() const override { return false; }

    void ForceRecalculate();
    void AddDynamicObject(DynamicObjectOcclusion* dynamicObject, engine::physics::Collider* volume);
    void RemoveDynamicObject(DynamicObjectOcclusion* dynamicObject, engine::physics::Collider* volume);
    // True when an active volume is `volume` or lists it among its neighbours.
    bool ContainsActiveVolume(const engine::physics::Collider* volume) const;
    // The table entry registered under `volume`, or none.
    OcclusionVolumeList* EntryOf(const engine::physics::Collider* volume);
    const OcclusionVolumeList* EntryOf(const engine::physics::Collider* volume) const;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;

protected:
    void Start() override;

private:
    void ProbeChanged(engine::physics::Collider* volume, bool entered);
    void AdditiveUpdate();
    void DynamicObjectsUpdate(const std::vector<engine::Ref<engine::physics::Collider>>& previous);
    void RestartUpdateVisible();
    engine::Routine UpdateVisibleOverFrames();
};

// On an object that moves between volumes (an ape, an item): its renderers under RootObject
// on the Layers mask are drawn while one of the volumes it touches is active or a neighbour
// of an active one. The trigger reports come from a collider on this object.
class DynamicObjectOcclusion : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(DynamicObjectOcclusion)
public:
    struct RendererObject {
        engine::Ref<engine::GameObject> Object;
        int Layer = 0;
    };
    engine::Ref<engine::GameObject> RootObject;
    engine::LayerMask Layers;
    std::vector<RendererObject> activeObjects;
    std::vector<engine::Ref<engine::physics::Collider>> activeVolumes;
    int occlusionLayer = -1;
    int hiddenLayer = -1;

    void Reflect(engine::FieldVisitor& v) override;

    // A manager exists and is enabled.
    bool ShouldCheckOcclusion() const;
    void UpdateVisibility(bool cacheActiveObjects);
    void RevertHidden();
    void CacheActiveObjects();

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;

    // What the hands and holders call around copying an item's visual onto a carrier: the
    // item's own layers back before the copy, the carrier's renderers collected again after
    // it so the copy is culled with the carrier. Either may be none.
    static void RevertHiddenOf(engine::GameObject* item);
    static void UpdateVisibilityOf(engine::GameObject* carrier);

protected:
    void Awake() override;
    void OnDisable() override;
};

// Switches the scene's fog; bound to designer events.
class FogDisabler : public engine::Behaviour {
    ENGINE_COMPONENT(FogDisabler)
public:
    float defaultFogDensity = 0.005f;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
    void HideFog();
    void ResetFog();
};

// Keeps this object at the main camera's position: the culling probe's carrier.
class FollowMainCamera : public engine::Behaviour {
    ENGINE_COMPONENT(FollowMainCamera)
protected:
    void LateUpdate() override;
};

} // namespace Orvane::Presentation

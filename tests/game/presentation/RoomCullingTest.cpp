// Room culling: which rooms, extra objects and moving objects the volumes the probe touches
// leave drawn, how the room switches spread over frames, the probe and a moving object
// reported by the physics as they cross volumes, and the map's volumes as authored.
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/presentation/RoomCulling.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::LayerMask;
using Orvane::Presentation::DynamicObjectOcclusion;
using Orvane::Presentation::FollowMainCamera;
using Orvane::Presentation::OcclusionVolumeManager;
using Orvane::Presentation::RoomRendererList;

// Tests culling through layers: an object counts as hidden when it sits on layer 31 and as drawn
// when it is on its own layer. The tests first fill the manager's table of volumes, then wake it,
// then report volumes entered and left. Most call the trigger handlers directly to control the
// order of events, while the later ones let physics, a moving camera and the shipped map produce
// them. Room changes are spread over frames and need some to run before they are read; moving and
// extra objects are read right after the event.
constexpr int kCullHidden = 31, kCullOcclusion = 14, kCullPickup = 10, kCullPlayer = 8;

// Holds a manager that stays inactive until Start, so volumes, rooms and table entries have to be
// made before that call.
class RoomCulling : public testkit::WorldFixture {
protected:
    RoomCulling() {
        // The project's layers, whatever the content folder says.
        if (LayerMask::NameToLayer("Hidden") != kCullHidden) LayerMask::SetLayerName(kCullHidden, "Hidden");
        // A name is written only where the layer table disagrees, so a project that already has
        // the right layers is left as it is.
        if (LayerMask::NameToLayer("Occlusion") != kCullOcclusion) LayerMask::SetLayerName(kCullOcclusion, "Occlusion");
        if (LayerMask::NameToLayer("Pickupable") != kCullPickup) LayerMask::SetLayerName(kCullPickup, "Pickupable");
        if (LayerMask::NameToLayer("Player") != kCullPlayer) LayerMask::SetLayerName(kCullPlayer, "Player");
        engine::physics::PhysicsWorld::Get(world);
        // Inactive, so the manager does not read its table while it is still empty.
        managerObject = GameObject::Create("Occlusion", false);
        manager = managerObject->AddComponent<OcclusionVolumeManager>();
    }

    // By default all volumes lie on top of each other at the origin. That does no harm where
    // events are called by hand; tests that use the physics pass positions and sizes.
    engine::physics::BoxCollider* Volume(const std::string& name, engine::Vector3 at = {}, engine::Vector3 size = {1, 1, 1}) {
        auto* go = GameObject::Create(name);
        go->layer = kCullOcclusion;
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<engine::physics::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return box;
    }
    // The renderer gets no mesh, since the checks look at the object's layer and not at pixels.
    // Without a parent the object stays at the root.
    static GameObject* Drawn(const std::string& name, engine::Transform* parent, int layer = 0) {
        auto* go = GameObject::Create(name);
        go->layer = layer;
        if (parent) go->transform()->SetParent(parent, false);
        go->AddComponent<engine::render::MeshRenderer>();
        return go;
    }
    // The mesh must stay the room's first child, because HiddenRooms and CountHidden read the
    // layer of child 0.
    RoomRendererList* Room(const std::string& name) {
        auto* go = GameObject::Create(name);
        Drawn(name + "Mesh", go->transform());
        auto* room = go->AddComponent<RoomRendererList>();
        rooms.push_back(room);
        return room;
    }
    // The reference points into the manager's own list, so finish with it before adding the next
    // entry, which may move the earlier ones.
    OcclusionVolumeManager::OcclusionVolumeList& Entry(engine::physics::Collider* volume, std::vector<RoomRendererList*> hides = {}) {
        auto& e = manager->occlusionVolumeList.emplace_back();
        e.triggerVolume = volume;
        for (auto* r : hides) e.roomRenderers.emplace_back(r);
        return e;
    }
    // Waking registers the table's volumes; the frame after it lets the components start before
    // the first event.
    void Start() {
        managerObject->SetActive(true);
        Frame();
    }
    // Calls the handler the physics would call, with no overlap or physics step needed.
    void Enter(engine::physics::Collider* v) { static_cast<engine::physics::ITriggerReceiver*>(manager)->OnTriggerEnter(v); }
    void Exit(engine::physics::Collider* v) { static_cast<engine::physics::ITriggerReceiver*>(manager)->OnTriggerExit(v); }

    // The rooms drawn on the hidden layer, by name.
    std::string HiddenRooms() const {
        // Names come in the order the rooms were made, not in the order they were hidden, so
        // expected strings such as "R2 R3" are stable.
        std::string out;
        for (auto* r : rooms)
            if (r->transform()->GetChild(0)->gameObject()->layer == kCullHidden) out += (out.empty() ? "" : " ") + r->name();
        return out;
    }
    // Reads the state at once and runs no frame, so it can be called after each single frame of a
    // spread update.
    int CountHidden(const std::vector<RoomRendererList*>& list) const {
        int n = 0;
        for (auto* r : list) n += r->transform()->GetChild(0)->gameObject()->layer == kCullHidden;
        return n;
    }

    GameObject* managerObject = nullptr;
    OcclusionVolumeManager* manager = nullptr;
    std::vector<RoomRendererList*> rooms;
};

// Checks the intersection rule: with A asking for R1 and R2 and B for R2 and R3, only R2 is hidden
// while both are active.
TEST_F(RoomCulling, ARoomIsHiddenOnlyWhileEveryVolumeTheProbeTouchesAsksForIt) {
    auto* r1 = Room("R1");
    auto* r2 = Room("R2");
    auto* r3 = Room("R3");
    auto* a = Volume("A");
    auto* b = Volume("B");
    auto* stray = Volume("Stray");
    Entry(a, {r1, r2});
    Entry(b, {r2, r3});
    Start();
    // The steps build on each other: each one starts from the volumes the previous ones left
    // active, so their order cannot be changed.
    struct Step {
        const char* what;
        std::function<void()> probe;
        const char* hidden;
    };
    const Step steps[] = {
        {"nothing before the probe enters", [] {}, ""},
        {"one volume hides all its rooms", [&] { Enter(a); }, "R1 R2"},
        {"two volumes hide what both ask for", [&] { Enter(b); }, "R2"},
        {"a collider outside the table changes nothing", [&] { Enter(stray); }, "R2"},
        {"leaving the first leaves the second's rooms", [&] { Exit(a); }, "R2 R3"},
        {"in no volume every room is shown again", [&] { Exit(b); }, ""},
    };
    for (const auto& s : steps) {
        s.probe();
        // Enough frames for the spread update to finish with so few rooms.
        Frames(8);
        EXPECT_EQ(HiddenRooms(), s.hidden) << s.what;
    }
}

TEST_F(RoomCulling, NewlyHiddenRoomsGoBeforeShownOnesComeBackInStepsOfTheirShareOfTheFrames) {
    // Seven rooms newly to hide and two hidden ones to show; the hidden list is visited
    // again by the showing pass, newest first.
    struct Case {
        // Zero is a valid setting and gives the slowest update, one room per frame.
        int updateOverFrames;
        std::vector<int> newHidden; // after each frame from the probe's change
        std::vector<int> oldHidden;
    };
    // Each update makes 16 visits: 7 rooms to hide, then the 9 on the hidden list (7 new, 2 old).
    // With steps of 3, frame 3 hides the seventh room and spends its other two visits on the
    // hidden list; the old rooms are visits 15 and 16, so they return in frames 5 and 6. With
    // steps of 4 both fall in frame 4, and with steps of 1 they come in frames 15 and 16.
    const Case cases[] = {
        {3, {3, 6, 7, 7, 7, 7}, {2, 2, 2, 2, 1, 0}},
        {2, {4, 7, 7, 7}, {2, 2, 2, 0}},
        {0, {1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("updateOverFrames " + std::to_string(c.updateOverFrames));
        for (auto* r : rooms) GameObject::DestroyImmediate(r->gameObject());
        // The rooms were just destroyed, so their pointers must go before the counting helpers run
        // again.
        rooms.clear();
        GameObject::DestroyImmediate(managerObject);
        managerObject = GameObject::Create("Occlusion", false);
        // A new manager for each case, since the table and the update's progress belong to it.
        manager = managerObject->AddComponent<OcclusionVolumeManager>();
        std::vector<RoomRendererList*> olds, news;
        for (int i = 1; i <= 2; ++i) olds.push_back(Room("Old" + std::to_string(i)));
        for (int i = 1; i <= 7; ++i) news.push_back(Room("New" + std::to_string(i)));
        auto* a = Volume("A");
        auto* b = Volume("B");
        Entry(a, olds);
        Entry(b, news);
        manager->updateOverFrames = c.updateOverFrames;
        Start();
        Enter(a);
        // Lets the first change settle completely; the frame counts below hold only when no
        // earlier update is still running.
        Frames(20);
        ASSERT_EQ(CountHidden(olds), 2);
        // No frame runs between leaving and entering, so one update sees both changes and the old
        // rooms do not start to come back early.
        Exit(a);
        Enter(b);
        for (size_t f = 0; f < c.newHidden.size(); ++f) {
            Frame();
            EXPECT_EQ(CountHidden(news), c.newHidden[f]) << "after frame " << f + 1;
            EXPECT_EQ(CountHidden(olds), c.oldHidden[f]) << "after frame " << f + 1;
        }
        Frame(); // a last entry that completes a step still waits its frame
        // With steps of 4 and 1 the 16 visits fill the last step exactly, so the routine needs the
        // extra frame above to end.
        EXPECT_FALSE(manager->updateRoutine) << "the update ends after its last step";
    }
}

// Two rules side by side: a moving object is drawn in an active volume or a neighbour of one, an
// extra object only while its own volume is active.
TEST_F(RoomCulling, MovingObjectsAreDrawnInActiveAndNeighbourVolumesAndExtraObjectsInTheirOwnVolumeOnly) {
    auto* a = Volume("A");
    auto* n = Volume("Neighbour");
    auto* far = Volume("Far");
    auto* onlyA = GameObject::Create("OnlyA");
    auto* onlyNeighbour = GameObject::Create("OnlyNeighbour");
    auto& entryA = Entry(a);
    entryA.neighborVolumes.emplace_back(n);
    entryA.additiveObjects.emplace_back(onlyA);
    // Listed under the neighbour, to show that being a neighbour is not enough for an extra
    // object.
    Entry(n).additiveObjects.emplace_back(onlyNeighbour);
    Entry(far);
    Start();

    struct Item {
        const char* name;
        engine::physics::Collider* standsIn;
        bool drawn;
    };
    const Item items[] = {
        {"in the probe's volume", a, true},
        {"in a neighbour", n, true},
        {"in a volume neither active nor a neighbour", far, false},
        {"in no volume", nullptr, false},
    };
    Enter(a);
    std::vector<DynamicObjectOcclusion*> made;
    for (const auto& item : items) {
        auto* root = GameObject::Create(item.name);
        // The body is child 0 and the effect child 1; the checks below find them by these
        // positions.
        Drawn("Body", root->transform(), kCullPlayer);
        Drawn("Effect", root->transform(), 0); // off the mask: never culled
        auto* sensor = GameObject::Create("Sensor");
        sensor->transform()->SetParent(root->transform(), false);
        // Switched off before the component is added, so that the root and the layer mask are set
        // by the time it wakes.
        sensor->SetActive(false);
        auto* d = sensor->AddComponent<DynamicObjectOcclusion>();
        d->RootObject = root;
        d->Layers = 1 << kCullPlayer;
        sensor->SetActive(true);
        // Waking renames the sensor after its root object.
        EXPECT_EQ(sensor->name(), std::string(item.name) + " (Sensor)");
        if (item.standsIn) static_cast<engine::physics::ITriggerReceiver*>(d)->OnTriggerEnter(item.standsIn);
        else d->UpdateVisibility(false);
        made.push_back(d);
    }
    // Only the body counts: it is drawn while it is on the player layer it was made with.
    auto drawn = [](DynamicObjectOcclusion* d) { return d->RootObject->transform()->GetChild(0)->gameObject()->layer == kCullPlayer; };
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(drawn(made[i]), items[i].drawn) << items[i].name;
        EXPECT_EQ(made[i]->RootObject->transform()->GetChild(1)->gameObject()->layer, 0) << items[i].name;
    }
    EXPECT_EQ(onlyA->layer, 0) << "the probe's own volume lists it";
    // The neighbour relation reaches moving objects only.
    EXPECT_EQ(onlyNeighbour->layer, kCullHidden) << "a neighbour's extra object is not drawn";

    // The probe moves to the far volume: the objects are looked at again without a report of their own.
    Exit(a);
    Enter(far);
    // No frame has run since the probe moved, so the manager itself switches the registered
    // objects during the event.
    EXPECT_FALSE(drawn(made[0])) << "the old volume is neither active nor a neighbour now";
    EXPECT_TRUE(drawn(made[2])) << "the far volume is active now";
    EXPECT_EQ(onlyA->layer, kCullHidden);

    // Leaving a volume unregisters; a destroyed object is pruned at the next change.
    static_cast<engine::physics::ITriggerReceiver*>(made[2])->OnTriggerExit(far);
    EXPECT_FALSE(drawn(made[2]));
    // Entries were added in the order A, Neighbour, Far, so index 2 is Far and index 1 below is
    // Neighbour.
    EXPECT_TRUE(manager->occlusionVolumeList[2].dynamicObjects.empty());
    // Destroys the sensor and not its root, and without a trigger exit, so the stale registration
    // is left for the manager to drop. The pointer made[1] is dead from here on.
    GameObject::DestroyImmediate(made[1]->gameObject());
    Exit(far);
    Enter(a);
    EXPECT_TRUE(manager->occlusionVolumeList[1].dynamicObjects.empty());
    // It never left A, so A becoming active again is enough to draw it.
    EXPECT_TRUE(drawn(made[0]));
    // Disabled, an object leaves the volumes it touched and keeps its layers.
    made[0]->SetEnabled(false);
    // Disabling has to clear both sides, the volume's list of objects and the object's list of
    // volumes.
    EXPECT_TRUE(manager->occlusionVolumeList[0].dynamicObjects.empty());
    EXPECT_TRUE(made[0]->activeVolumes.empty());
    EXPECT_TRUE(drawn(made[0]));
}

// Two entries share collider A. The error must not stop the loop that registers the table, so B,
// which comes after the repeat, has to work.
TEST_F(RoomCulling, ARepeatedTriggerIsAContentErrorAndTheRestOfTheTableRegisters) {
    auto* r1 = Room("R1");
    auto* r2 = Room("R2");
    auto* r3 = Room("R3");
    auto* a = Volume("A");
    auto* b = Volume("B");
    Entry(a, {r1});
    Entry(a, {r2});
    Entry(b, {r3});
    Start();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "repeats the trigger collider 'A'"));
    // Three entries but two different colliders: the map holds each collider once.
    EXPECT_EQ(manager->occlusionVolumeMap.size(), 2u);
    Enter(b);
    Frames(8);
    EXPECT_EQ(HiddenRooms(), "R3") << "a volume after the repeat still works";
    Exit(b);
    Enter(a);
    Frames(8);
    // The rooms count once per table entry of an active volume, so both entries of A ask.
    EXPECT_EQ(HiddenRooms(), "R1 R2");
    log.Clear();
}

// Covers what a room collects and what happens when an item hidden by culling is copied.
TEST_F(RoomCulling, RoomsLeaveOutPickupablesTakeTheirSceneryRootsAndACopyMadeAfterRevertingHasTheItemsOwnLayers) {
    auto* room = Room("Galley");
    // The item is a child of the room but on the pickup layer, so the room must pass over it.
    auto* item = Drawn("Banana", room->transform(), kCullPickup);
    auto* extra = GameObject::Create("Shelf");
    Drawn("ShelfMesh", extra->transform());
    // The shelf is outside the room's own hierarchy and is found only through this list.
    room->sceneryRoots.emplace_back(extra);
    auto* a = Volume("A");
    auto* far = Volume("Far");
    Entry(a, {room});
    Entry(far);
    Start();
    EXPECT_EQ(room->renderObjects.size(), 2u) << "the room's mesh and the shelf, not the item";
    Enter(a);
    Frames(5);
    EXPECT_EQ(item->layer, kCullPickup);
    EXPECT_EQ(extra->transform()->GetChild(0)->gameObject()->layer, kCullHidden);

    // An item culled as a moving object is copied onto a carrier: the copy takes the item's
    // own layers, and is culled with the carrier once the carrier collects again.
    auto* thing = GameObject::Create("Wrench", false);
    Drawn("WrenchMesh", thing->transform(), kCullPickup);
    auto* d = thing->AddComponent<DynamicObjectOcclusion>();
    d->Layers = 1 << kCullPickup;
    thing->SetActive(true);
    // The probe is in A, and Far is not its neighbour, so the item is hidden at once.
    static_cast<engine::physics::ITriggerReceiver*>(d)->OnTriggerEnter(far);
    ASSERT_EQ(thing->transform()->GetChild(0)->gameObject()->layer, kCullHidden);
    auto* carrier = GameObject::Create("Ape", false);
    auto* carried = carrier->AddComponent<DynamicObjectOcclusion>();
    // The shift binds tighter than the or, so this is the mask of layers 10 and 8.
    carried->Layers = 1 << kCullPickup | 1 << kCullPlayer;
    carrier->SetActive(true);
    static_cast<engine::physics::ITriggerReceiver*>(carried)->OnTriggerEnter(far);
    // The revert has to come before the copy. Otherwise the copy would be made on layer 31, which
    // is not in the carrier's mask, and would lose its own layer.
    DynamicObjectOcclusion::RevertHiddenOf(thing);
    auto* copy = engine::Instantiate(thing->transform()->GetChild(0)->gameObject(), carrier->transform(), false);
    EXPECT_EQ(copy->layer, kCullPickup);
    // The carrier collected its objects before the copy existed, so it has to collect again to
    // cull it.
    DynamicObjectOcclusion::UpdateVisibilityOf(carrier);
    EXPECT_EQ(copy->layer, kCullHidden) << "the carrier stands in a volume that is not drawn";
}

// With the manager off, an object neither registers with a volume nor changes layer, even when it
// reports a trigger and is asked to update.
TEST_F(RoomCulling, ADisabledManagerLeavesMovingObjectsAlone) {
    auto* a = Volume("A");
    Entry(a);
    Start();
    manager->SetEnabled(false);
    auto* thing = GameObject::Create("Thing");
    auto* mesh = Drawn("Mesh", thing->transform(), kCullPlayer);
    auto* d = thing->AddComponent<DynamicObjectOcclusion>();
    d->Layers = 1 << kCullPlayer;
    // The mask is set after the component was added to an active object, so collecting is run
    // again by hand with the mask in place.
    d->CacheActiveObjects();
    static_cast<engine::physics::ITriggerReceiver*>(d)->OnTriggerEnter(a);
    d->UpdateVisibility(true);
    EXPECT_EQ(mesh->layer, kCullPlayer);
    EXPECT_TRUE(manager->occlusionVolumeList[0].dynamicObjects.empty());
    EXPECT_EQ(d->activeObjects.size(), 1u) << "collecting still works";
}

// The only test of the fixture where the events come from real overlaps, so positions, radii and
// collision layers matter here.
TEST_F(RoomCulling, TheProbeFollowingTheCameraAndAMovingObjectAreReportedByThePhysics) {
    // The map's set-up: the probe a kinematic trigger that meets only the occlusion layer.
    auto* probe = managerObject->AddComponent<engine::physics::SphereCollider>();
    probe->SetRadius(0.25f);
    probe->SetIsTrigger(true);
    // The complement excludes all layers but the occlusion one, so the probe meets volumes and
    // nothing else.
    probe->SetExcludeLayers(~(1 << kCullOcclusion));
    managerObject->layer = 2;
    // A kinematic body can be moved by its transform and still takes part in trigger reports,
    // which two plain static colliders would not.
    managerObject->AddComponent<engine::physics::Rigidbody>()->SetIsKinematic(true);
    managerObject->AddComponent<FollowMainCamera>();
    auto* room = Room("Far");
    auto* here = Volume("Here", {0, 0, 0}, {4, 4, 4});
    // Here covers x from -2 to 2 and There from 8 to 12, so the probe with its radius of 0.25
    // cannot touch both.
    auto* there = Volume("There", {10, 0, 0}, {4, 4, 4});
    Entry(here, {room});
    Entry(there);
    auto* camera = GameObject::Create("Camera")->AddComponent<engine::render::Camera>();
    // The tag is what makes this the main camera that the probe follows.
    camera->gameObject()->SetTag("MainCamera");
    // Starts 18 units outside the nearest volume, so nothing is hidden at first.
    camera->transform()->SetPosition({0, 0, -20});
    auto* ape = GameObject::Create("Ape");
    ape->transform()->SetPosition({10, 0, 0});
    ape->AddComponent<engine::physics::Rigidbody>()->SetIsKinematic(true);
    Drawn("Body", ape->transform(), kCullPlayer);
    auto* sensor = GameObject::Create("OcclusionSensor", false);
    sensor->layer = 2;
    sensor->transform()->SetParent(ape->transform(), false);
    auto* sensed = sensor->AddComponent<engine::physics::SphereCollider>();
    sensed->SetRadius(0.3f);
    sensed->SetIsTrigger(true);
    sensed->SetExcludeLayers(~(1 << kCullOcclusion));
    auto* d = sensor->AddComponent<DynamicObjectOcclusion>();
    d->RootObject = ape;
    d->Layers = 1 << kCullPlayer;
    // Activated only once the collider, the root and the mask are set.
    sensor->SetActive(true);
    Start();
    Frames(5);
    EXPECT_EQ(HiddenRooms(), "");
    camera->transform()->SetPosition({0, 0, 0});
    // These frames have to cover the probe following, the physics reporting the overlap and the
    // spread room switch.
    Frames(10);
    EXPECT_EQ(HiddenRooms(), "Far") << "the probe followed the camera into the volume";
    EXPECT_EQ(ape->transform()->GetChild(0)->gameObject()->layer, kCullHidden) << "the ape stands where the probe does not see";
    camera->transform()->SetPosition({10, 0, 0});
    Frames(10);
    EXPECT_EQ(HiddenRooms(), "");
    // The probe now stands in the ape's volume. The ape itself did not move, so its return follows
    // from the probe's change alone.
    EXPECT_EQ(ape->transform()->GetChild(0)->gameObject()->layer, kCullPlayer);
}

} // namespace

namespace {

// Works on the real map, where the table, the volumes and the rooms come from content and not from
// helpers.
class RoomCullingMap : public ShippedMapFixture {
protected:
    // The rooms whose scenery is hidden, after the camera stood at `at` for a while.
    std::string HiddenAt(engine::Vector3 at) {
        // The position is set again before each frame, so the camera is back in place if something
        // in the map moves it, and twenty frames give the spread switches time to finish.
        for (int i = 0; i < 20; ++i) {
            engine::render::Camera::main()->transform()->SetPosition(at);
            Frame();
        }
        std::string out;
        // The first render object stands for the whole room, and rooms without any are passed
        // over. The common prefix is cut from the name, so "RoomSceneryBotany" is reported as
        // "Botany".
        for (auto* room : engine::FindObjectsOfType<RoomRendererList>())
            if (!room->renderObjects.empty() && room->renderObjects.front().renderObject->layer == kCullHidden)
                out += (out.empty() ? "" : " ") + room->name().substr(std::string("RoomScenery").size());
        return out;
    }
};

TEST_F(RoomCullingMap, TheMapsVolumesHideOnlyRoomsTheCameraCannotSeeFromWhereItStands) {
    // Without the content folder there is no map to check, so the test is skipped and does not
    // fail.
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    auto* manager = OcclusionVolumeManager::Instance();
    ASSERT_NE(manager, nullptr);
    // A repeated trigger would leave the map smaller than the list, so equal sizes show that each
    // entry registered its own volume.
    EXPECT_EQ(manager->occlusionVolumeMap.size(), manager->occlusionVolumeList.size());
    for (auto* room : engine::FindObjectsOfType<RoomRendererList>())
        EXPECT_FALSE(room->renderObjects.empty()) << room->name() << " holds the room's scenery";
    // HiddenAt uses the main camera without a check, so the test has to stop here when there is
    // none.
    ASSERT_NE(engine::render::Camera::main(), nullptr);

    struct Spot {
        const char* where;
        engine::Vector3 at;
        const char* hidden;
    };
    // The spots are visited in this order in one world, so the four rooms hidden from the galley
    // must all have come back by the time the cockpit is checked.
    const Spot spots[] = {
        {"the galley, behind the cargo bay", {10, 2, -10}, "Mechanical Medical Quarters Botany"},
        {"the cockpit's fore end, which sees through every door", {0, 2, 0}, ""},
        {"above the walls, in no volume", {0, 8, 0}, ""},
    };
    for (const auto& s : spots) EXPECT_EQ(HiddenAt(s.at), s.hidden) << s.where;
}

} // namespace

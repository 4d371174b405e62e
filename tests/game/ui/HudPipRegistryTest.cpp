// The HUD pip registry: which things it holds per room, the room pip targets, and that calls
// without a manager are dropped rather than kept for a later one.
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/RoomSO.h"
#include "game/ui/HudPips.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Map::RoomSO;
using Orvane::UI::HudPipManager;
using Orvane::UI::HudPipUiElement;
using Orvane::Core::IHudPipable;

// A station that answers from its fields.
class PipThing : public engine::Behaviour, public IHudPipable {
    ENGINE_COMPONENT(PipThing)
public:
    RoomSO* room = nullptr;
    HudPipUiElement* prefab = nullptr;
    // Both false describes an ordinary task, the kind that gets a pip without any mission.
    bool emergency = false, emergent = false;

    RoomSO* PipRoomSO() const override { return room; }
    HudPipUiElement* PipHudPipPrefab() const override { return prefab; }
    bool PipIsEmergency() const override { return emergency; }
    bool PipIsEmergent() const override { return emergent; }
    bool PipIsHelpRequest() const override { return false; }
    engine::Transform* PipRoot() const override { return transform(); }
};

class HudPipRegistry : public testkit::WorldFixture {
protected:
    HudPipRegistry() {
        galley = engine::Asset::CreateInstance<RoomSO>();
        // The name is needed because the error about a second target quotes it; the other room is
        // never named in a log line that is checked.
        galley->SetName("Galley");
        hold = engine::Asset::CreateInstance<RoomSO>();
        prefab = engine::GameObject::Create("Pip", false)->AddComponent<HudPipUiElement>();
    }
    // Without a prefab the thing has a room but nothing to show as a pip.
    PipThing* Thing(RoomSO* room, bool withPrefab = true) {
        auto* t = engine::GameObject::Create("Thing")->AddComponent<PipThing>();
        t->room = room;
        t->prefab = withPrefab ? prefab : nullptr;
        return t;
    }
    // The static calls act on the manager that exists at that moment, so a test creates it before
    // any call whose effect it wants to see.
    HudPipManager* Manager() { return engine::GameObject::Create("HudPips")->AddComponent<HudPipManager>(); }

    RoomSO* galley = nullptr;
    RoomSO* hold = nullptr;
    HudPipUiElement* prefab = nullptr;
};

TEST_F(HudPipRegistry, CallsWithoutAManagerAreDropped) {
    auto* early = Thing(galley);
    HudPipManager::AddTaskPip(early);
    HudPipManager::RegisterRoomPipTarget(galley, early->transform());
    // Created after both calls on purpose: had they been queued, the new manager would hold the
    // thing and the target.
    auto* m = Manager();
    EXPECT_TRUE(m->TaskPipsIn(galley).empty());
    EXPECT_EQ(m->RoomPipTargetOf(galley), nullptr);
    EXPECT_FALSE(m->shouldRefreshPips);
}

TEST_F(HudPipRegistry, HoldsEachThingOnceInItsRoomAndOnlyThingsThatCanShowAPip) {
    auto* m = Manager();
    auto* stove = Thing(galley);
    auto* crate = Thing(hold);
    auto* noRoom = Thing(nullptr);
    auto* noPrefab = Thing(galley, false);
    auto* fire = Thing(galley);
    fire->emergency = true;
    auto* surge = Thing(hold);
    surge->emergent = true;
    // Seven calls pass six things and two remain: the stove once despite being added twice, and
    // the crate. One thing has no room, one has no prefab, and the fire and the surge need a
    // mission that shows their pips.
    for (PipThing* t : {stove, stove, crate, noRoom, noPrefab, fire, surge}) HudPipManager::AddTaskPip(t);
    // Without a mission that shows task pips, emergencies and emergent tasks get none.
    EXPECT_EQ(m->TaskPipsIn(galley), std::vector<IHudPipable*>{stove});
    EXPECT_EQ(m->TaskPipsIn(hold), std::vector<IHudPipable*>{crate});
    EXPECT_TRUE(m->shouldRefreshPips);

    // Cleared by hand so that each removal below shows whether it asks for a rebuild.
    m->shouldRefreshPips = false;
    HudPipManager::RemoveTaskPip(noRoom);
    EXPECT_FALSE(m->shouldRefreshPips) << "a thing without a room is ignored";
    // This thing was refused when added, but it has a room, and the room is what decides whether a
    // removal raises the flag.
    HudPipManager::RemoveTaskPip(noPrefab);
    EXPECT_TRUE(m->shouldRefreshPips) << "removing what was never held still rebuilds";
    HudPipManager::RemoveTaskPip(stove);
    EXPECT_TRUE(m->TaskPipsIn(galley).empty());
    // The two lists are those of the galley, now empty, and the hold.
    ASSERT_EQ(m->activeTaskPips.size(), 2u) << "an emptied room keeps its list";

    // A thing that went away without removing itself is never handed out.
    engine::Object::Destroy(crate->gameObject());
    // Lets the destruction take effect. The crate never called RemoveTaskPip, so the query itself
    // has to leave it out.
    Frame();
    EXPECT_TRUE(m->TaskPipsIn(hold).empty());
}

TEST_F(HudPipRegistry, ARoomHasOneTargetAndTheManagerForgetsEverythingWhenItGoes) {
    auto* m = Manager();
    auto* first = engine::GameObject::Create("GalleyPoint");
    auto* target = first->AddComponent<Orvane::UI::OffscreenTaskRoomPipTarget>();
    // Set before the frame, because the target registers under this room when it starts.
    target->room = engine::Ref<RoomSO>(galley);
    Frame();
    EXPECT_EQ(m->RoomPipTargetOf(galley), first->transform()) << "a target registers itself when it starts";
    // The second registration for the same room changes nothing except the log: the first
    // transform stays and an error is written.
    HudPipManager::RegisterRoomPipTarget(galley, engine::GameObject::Create("Other")->transform());
    EXPECT_EQ(m->RoomPipTargetOf(galley), first->transform());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Room Galley already has a pip target; the first one stays"));

    HudPipManager::AddTaskPip(Thing(galley));
    // Both kinds of entry exist at this point, a task pip and a room target, so the empty answers
    // of the next manager prove that neither outlives the old one.
    engine::Object::Destroy(m->gameObject());
    Frame();
    EXPECT_EQ(HudPipManager::Instance(), nullptr);
    auto* next = Manager();
    EXPECT_TRUE(next->TaskPipsIn(galley).empty());
    EXPECT_EQ(next->RoomPipTargetOf(galley), nullptr);
}

TEST_F(HudPipRegistry, APipTracksItsPointAndRemovesItselfOnce) {
    auto* pip = engine::GameObject::Create("Shown")->AddComponent<HudPipUiElement>();
    auto* point = engine::GameObject::Create("Point");
    pip->Initialize(point->transform(), true);
    EXPECT_EQ(pip->worldParent.Get(), point->transform());
    EXPECT_TRUE(pip->alwaysSmall);
    // A raw pointer could not be tested once the object is gone; this reference turns false
    // instead.
    engine::Ref<engine::GameObject> alive(pip->gameObject());
    pip->Uninitialize();
    // The second call comes in the same frame as the first, before the destruction has finished,
    // and has to be harmless.
    pip->Uninitialize();
    Frame();
    EXPECT_FALSE(alive);
}

} // namespace

// Sliding doors: the player set behind the trigger, the sounds on its edges only, and doors
// easing to their open offset (in the door's own axes) and back.
#include "engine/assets/LayerMask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/BoxCollider.h"
#include "game/ship/SlidingDoorTrigger.h"
#include "tests/framework/audio/AudioTestFixture.h"
#include "tests/support/ExpectNear.h"

#include <algorithm>

namespace {

using audio_test::RecordingEvent;
using Orvane::Ship::SlidingDoorTrigger;

// Calls the trigger's enter and exit handlers directly, so the colliders need not really overlap
// it, and runs frames to let the door move. One door goes through a table of steps, then loses a
// player by destruction, and at last its trigger is destroyed too; each part starts from the state
// the one before it left.
class SlidingDoorTest : public audio_test::AudioFixture {};

TEST_F(SlidingDoorTest, TwoPlayersOpenTheDoorOnceAndItClosesOnceWhenBothHaveLeft) {
    // The colliders below look their layer up by name, so the name must exist before they are
    // made.
    if (engine::LayerMask::NameToLayer("Player") < 0) engine::LayerMask::SetLayerName(8, "Player");
    RecordingEvent* open = Event(1);
    RecordingEvent* close = Event(2);
    open->audioSourceConfigs[0].clip = Clip(1);
    close->audioSourceConfigs[0].clip = Clip(1);
    StartManager();

    auto* door = engine::GameObject::Create("Door");
    door->transform()->SetPosition(engine::Vector3(0, 0, 5));
    door->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    // Created inactive, so that the door and both sounds are in place before the trigger wakes.
    auto* go = engine::GameObject::Create("DoorTrigger", false);
    auto* trigger = go->AddComponent<SlidingDoorTrigger>();
    // Only the door and its offset are given; the trigger works out openPosition itself. The
    // offset of 1.5 along the door's x takes z from 5 to 3.5.
    trigger->doors.push_back({door->transform(), engine::Vector3(1.5f, 0, 0), {}, {}});
    trigger->doorOpenSound = engine::Ref<KestrumGames::Audio::AudioEvent>(open);
    trigger->doorCloseSound = engine::Ref<KestrumGames::Audio::AudioEvent>(close);
    go->SetActive(true);
    Frame();
    // Turned a quarter about y, the door's x axis points along world -z.
    testkit::ExpectNear(trigger->doors[0].openPosition, engine::Vector3(0, 0, 3.5f), 1e-4f);

    auto collider = [](const char* name, const char* layer) {
        auto* g = engine::GameObject::Create(name);
        g->layer = engine::LayerMask::NameToLayer(layer);
        return static_cast<engine::physics::Collider*>(g->AddComponent<engine::physics::BoxCollider>());
    };
    engine::physics::Collider* a = collider("ApeA", "Player");
    engine::physics::Collider* b = collider("ApeB", "Player");
    engine::physics::Collider* crate = collider("Crate", "Default");
    auto plays = [](const RecordingEvent* e) { return std::count(e->calls.begin(), e->calls.end(), "Play"); };

    // The opens and closes are running totals, not counts per step. ApeA enters twice but leaves
    // once: a plain tally would stand at 3 - 2 = 1 after ApeB leaves and hold the door open, while
    // a set is empty and closes it. The last step leaves ApeB inside for the part after the loop.
    const struct {
        engine::physics::Collider* who;
        bool enters;
        long opens, closes;
        bool open;
    } steps[] = {
        {crate, true, 0, 0, false}, {a, true, 1, 0, true},  {b, true, 1, 0, true},   {a, true, 1, 0, true},
        {a, false, 1, 0, true},     {crate, false, 1, 0, true}, {b, false, 1, 1, false}, {b, true, 2, 1, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.who->gameObject()->name()) + (s.enters ? " enters" : " leaves"));
        s.enters ? trigger->OnTriggerEnter(s.who) : trigger->OnTriggerExit(s.who);
        // Enough frames for the easing to bring the door within the tolerance checked below.
        Frames(200);
        EXPECT_EQ(plays(open), s.opens);
        EXPECT_EQ(plays(close), s.closes);
        EXPECT_EQ(trigger->isAnyPlayerInTrigger, s.open);
        testkit::ExpectNear(door->transform()->position(), s.open ? engine::Vector3(0, 0, 3.5f) : engine::Vector3(0, 0, 5),
                            1e-3f);
    }

    // A player destroyed inside stops counting; the door eases shut, slowing as it nears.
    engine::Object::Destroy(b->gameObject());
    Frame();
    Frame();
    // How far the door has come from its open z of 3.5; taking this off the next reading leaves
    // the way covered in one frame.
    const float first = door->transform()->position().z - 3.5f;
    EXPECT_GT(first, 0.0f);
    Frame();
    const float second = door->transform()->position().z - 3.5f - first;
    EXPECT_LT(second, first) << "each frame covers less than the one before";
    // One close from the table and one from the destruction, for which no exit was ever reported.
    EXPECT_EQ(plays(close), 2);

    // Copied out first, since the trigger cannot be read once it is destroyed.
    auto openInstance = trigger->doorOpenSoundInstance, closeInstance = trigger->doorCloseSoundInstance;
    engine::Object::Destroy(go);
    Frame();
    EXPECT_TRUE(openInstance->IsReleased() && closeInstance->IsReleased()) << "released with the trigger";
}

} // namespace

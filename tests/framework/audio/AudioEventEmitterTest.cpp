// The emitter's triggers: state pairs, momentary physics events with filters, the listener
// crossing its volume, the cooldown of direct plays, and release on destruction.
#include "AudioTestFixture.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/EventData.h"
#include "framework/audio/AudioEventEmitter.h"

using namespace audio_test;
using namespace engine;
using namespace engine::physics;
using Trigger = AudioEventEmitter::AudioEventTrigger;
using Mode = AudioEventEmitter::TriggerConditionMode;

namespace {

// The tests judge triggers by the hook names that one shared event records, so no sound has to be
// heard. The event has four voices, which lets a test run two emitters on it at once.
class AudioEventEmitterTest : public AudioFixture {
protected:
    AudioEventEmitterTest() {
        sound = Event(1, 4);
        sound->perpetual = true;
        sound->audioSourceConfigs[0].clip = Clip(5);
        // The collision test reads this name back from the instance's parameter values, so the two
        // spellings must agree.
        sound->parameters = {AudioEventParameter("physicsImpactVelocity", 0, 0, 30)};
        // Comes last because the pools are built from what the manifest holds at this moment.
        StartManager();
    }
    // An emitter on a trigger sphere of radius 1 at the origin, started by one frame.
    AudioEventEmitter* Emitter(Trigger play, Mode playMode, Trigger stop = Trigger::None, Mode stopMode = Mode::Any) {
        // Created inactive so that the triggers, modes and sound are all in place before the
        // emitter is first enabled. On an active object the enable trigger could fire while
        // playTriggers was still unset.
        auto* go = GameObject::Create("Emitter", false);
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->SetRadius(1);
        sphere->SetIsTrigger(true);
        auto* e = go->AddComponent<AudioEventEmitter>();
        e->audioEvent = sound;
        e->playTriggers = play;
        e->playTriggerConditionMode = playMode;
        e->stopTriggers = stop;
        e->stopTriggerConditionMode = stopMode;
        go->SetActive(true);
        Frame();
        return e;
    }
    ManagedAudioListener* Listener(Vector3 at) {
        auto* go = GameObject::Create("Listener");
        go->transform()->SetPosition(at);
        auto* m = go->AddComponent<ManagedAudioListener>();
        Frame(); // registers when it starts
        return m;
    }
    // The list is shared by every emitter in a test and only grows, so a test with several steps
    // expects running totals, takes a difference or clears the list first.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(sound->calls.begin(), sound->calls.end(), call));
    }
    RecordingEvent* sound = nullptr;
};

TEST_F(AudioEventEmitterTest, AnObjectThatStartsEnabledGetsOneEnableTrigger) {
    auto* e = Emitter(Trigger::ObjectEnable, Mode::Any, Trigger::ObjectDisable);
    EXPECT_EQ(Count("Play"), 1);
    e->SetEnabled(false);
    EXPECT_EQ(Count("Stop"), 1);
    // Enabling again is a new trigger, so the total goes from 1 to 2.
    e->SetEnabled(true);
    EXPECT_EQ(Count("Play"), 2);
}

TEST_F(AudioEventEmitterTest, AllModeWaitsForEveryStateAndStopAllWithNoneFiresOnEveryState) {
    auto* listener = Listener(Vector3(5, 0, 0));
    // The object is enabled at once, but the listener at x = 5 is outside the sphere of radius 1,
    // so only one of the two required states holds and nothing plays.
    auto* e = Emitter(Trigger::ObjectEnable | Trigger::ListenerEnterTrigger, Mode::All);
    Frame();
    EXPECT_EQ(Count("Play"), 0) << "the listener is outside";
    listener->transform()->SetPosition(Vector3(1, 0, 0)); // on the surface counts as inside
    Frame();
    EXPECT_EQ(Count("Play"), 1);
    Frame();
    EXPECT_EQ(Count("Play"), 1) << "each crossing once";
    ui::PointerEventData data(nullptr);
    // Pointer enter is not among the play triggers. It still plays the sound, because a state
    // trigger makes the emitter test its condition again and both required states hold.
    e->OnPointerEnter(data);
    EXPECT_EQ(Count("Play"), 2) << "another state trigger while both hold";
    listener->transform()->SetPosition(Vector3(3, 0, 0));
    Frame();
    // Moving out to x = 3 must clear the listener's bit, or All mode would go on counting a
    // listener that has left.
    EXPECT_FALSE((static_cast<unsigned>(e->currentTriggers) & static_cast<unsigned>(Trigger::ListenerEnterTrigger)) != 0);

    sound->calls.clear();
    // With no stop triggers to wait for, All is met by whatever state trigger arrives, here first
    // a pointer press and then the disable.
    auto* stopper = Emitter(Trigger::None, Mode::Any, Trigger::None, Mode::All);
    EXPECT_EQ(Count("Stop"), 0) << "an instance never played has nothing to stop";
    stopper->eventInstance->Play();
    stopper->OnPointerDown(data);
    EXPECT_EQ(Count("Stop"), 1);
    // The first stop used up the earlier play, so the instance is played again to give the disable
    // something to stop.
    stopper->eventInstance->Play();
    stopper->SetEnabled(false);
    EXPECT_EQ(Count("Stop"), 2);
}

TEST_F(AudioEventEmitterTest, MomentaryTriggersPassTheFiltersAndCarryTheImpactVelocity) {
    auto* e = Emitter(Trigger::CollisionEnter | Trigger::TriggerVolumeEnter, Mode::Any, Trigger::TriggerVolumeExit);
    auto* other = GameObject::Create("Other");
    auto* otherCollider = other->AddComponent<SphereCollider>();
    Collision hit;
    hit.collider = otherCollider;
    // The parameter receives the length of this vector: the square root of 9 + 16 is 5.
    hit.relativeVelocity = Vector3(3, 4, 0);
    // The handlers are called directly. No frame runs after the other object is made, so the
    // physics step cannot add triggers to the counts.
    e->OnCollisionEnter(hit);
    EXPECT_FLOAT_EQ(e->eventInstance->instanceContext->ParameterValues.at("physicsImpactVelocity"), 5.0f);
    EXPECT_EQ(Count("Play"), 1);
    e->OnTriggerExit(otherCollider);
    EXPECT_EQ(Count("Stop"), 1);

    struct Case {
        const char* name;
        std::string tagFilter;
        int layerFilter;
        std::string tag;
        int layer;
        bool passes;
    } cases[] = {
        {"no filters", "", 0, "Untagged", 0, true},
        {"another tag", "Player", 0, "Untagged", 0, false},
        {"the tag", "Player", 0, "Player", 5, true},
        {"layer in the mask", "", 1 << 3, "Untagged", 3, true},
        {"layer outside the mask", "", 1 << 3, "Untagged", 4, false},
    };
    // The layer filter is a bit mask: 1 << 3 is 8, which admits layer 3, while layer 4 has bit 16
    // and is refused. A mask of 0 refuses no layer, as the Player case on layer 5 shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e->tagFilter = c.tagFilter;
        e->layerFilter = c.layerFilter;
        other->SetTag(c.tag);
        other->layer = c.layer;
        const int before = Count("Play");
        e->OnTriggerEnter(otherCollider);
        EXPECT_EQ(Count("Play") - before, c.passes ? 1 : 0);
    }
}

TEST_F(AudioEventEmitterTest, DirectPlaysHonourTheCooldownInUnscaledTime) {
    auto* e = Emitter(Trigger::None, Mode::Any);
    Frame(0.5f);
    e->Play();
    e->Play(); // no time between them: not more than a cooldown of 0
    EXPECT_EQ(Count("Play"), 1);
    e->repeatedTriggerCooldown = 1.0f;
    // Scaled time now stands still while unscaled time runs on. After 0.6 s the cooldown of 1 s
    // still blocks the play; after 1.2 s it has passed.
    Time::SetTimeScale(0.0f);
    Frame(0.6f);
    e->Play();
    EXPECT_EQ(Count("Play"), 1);
    Frame(0.6f);
    e->Play();
    EXPECT_EQ(Count("Play"), 2) << "unscaled time counts";
    // The scale is set through a static call and not on an object of this test, so it is put back
    // here. The checks above are EXPECTs, so a failed one still reaches this line.
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioEventEmitterTest, DestroyingTheEmitterReleasesItsInstance) {
    auto* e = Emitter(Trigger::ObjectEnable, Mode::Any);
    // Taken before the destroy, since the emitter must not be read afterwards.
    auto instance = e->eventInstance;
    ASSERT_EQ(manager->audioEventInstances[1].size(), 1u);
    Object::Destroy(e->gameObject());
    // The destroy is given a frame to take effect before the release is checked.
    Frame();
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_TRUE(manager->audioEventInstances[1].empty());
    EXPECT_TRUE(instance->instanceContext->isStopRequested) << "the sustained sound was told to stop";
}

} // namespace

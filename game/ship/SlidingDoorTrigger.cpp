/*
 * Tracks the player objects inside a trigger and slides the doors between two world positions
 * fixed in Start. The trigger callbacks only edit the list of occupants; Update turns that list
 * into an open or closed state, plays a sound on a change and moves the doors.
 */
#include "game/ship/SlidingDoorTrigger.h"

#include "engine/assets/LayerMask.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <algorithm>

namespace Orvane::Ship {

void SlidingDoorTrigger::Door::Reflect(engine::FieldVisitor& v) {
    v("doorTransform", doorTransform);
    v("openOffset", openOffset);
}

void SlidingDoorTrigger::Start() {
    // A negative layer makes both trigger callbacks ignore everything, so the doors then stay
    // closed.
    playerLayer = engine::LayerMask::NameToLayer(playerLayerName);
    for (Door& door : doors) {
        const engine::Transform* t = door.doorTransform.Get();
        if (!t) continue;
        // The pose at this moment is taken as closed, so doors must stand shut when Start runs. An
        // unrotated door at x = 4 with the default offset opens to x = 5.5.
        door.closedPosition = t->position();
        door.openPosition = door.closedPosition + t->TransformDirection(door.openOffset);
    }
    if (auto* sound = doorOpenSound.Get()) doorOpenSoundInstance = sound->CreateAudioEventInstance(gameObject());
    if (auto* sound = doorCloseSound.Get()) doorCloseSoundInstance = sound->CreateAudioEventInstance(gameObject());
}

void SlidingDoorTrigger::OnTriggerEnter(engine::physics::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go || playerLayer < 0 || go->layer != playerLayer) return;
    // An object is listed once even if several of its colliders enter.
    if (std::none_of(playersInTrigger.begin(), playersInTrigger.end(), [go](const auto& p) { return p.Get() == go; }))
        playersInTrigger.emplace_back(go);
}

void SlidingDoorTrigger::OnTriggerExit(engine::physics::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go || playerLayer < 0 || go->layer != playerLayer) return;
    std::erase_if(playersInTrigger, [go](const auto& p) { return p.Get() == go; });
}

void SlidingDoorTrigger::Update() {
    // An object destroyed inside the trigger counts no longer.
    std::erase_if(playersInTrigger, [](const auto& p) { return !p; });
    const bool any = !playersInTrigger.empty();
    // The flag still holds the previous frame's state here, so it must be updated after both sound
    // checks. Someone who enters and leaves between two updates triggers no sound.
    if (any && !isAnyPlayerInTrigger && doorOpenSoundInstance) doorOpenSoundInstance->Play();
    if (!any && isAnyPlayerInTrigger && doorCloseSoundInstance) doorCloseSoundInstance->Play();
    isAnyPlayerInTrigger = any;
    // The step is the share of the remaining way covered this frame: 0.02 s at speed 2 gives 0.04,
    // so a door 1.5 away moves 0.06. The clamp makes a very long frame end on the target instead
    // of beyond it.
    const float step = engine::Mathf::Clamp01(engine::Time::deltaTime() * doorSpeed);
    for (Door& door : doors)
        if (engine::Transform* t = door.doorTransform.Get())
            t->SetPosition(engine::Vector3::Lerp(t->position(), any ? door.openPosition : door.closedPosition, step));
}

void SlidingDoorTrigger::OnDestroy() {
    for (auto* instance : {&doorOpenSoundInstance, &doorCloseSoundInstance}) {
        if (*instance) (*instance)->Release();
        instance->reset();
    }
}

void SlidingDoorTrigger::Reflect(engine::FieldVisitor& v) {
    v("doors", doors);
    v("doorSpeed", doorSpeed);
    v("playerLayerName", playerLayerName);
    v("doorOpenSound", doorOpenSound);
    v("doorCloseSound", doorCloseSound);
}

} // namespace Orvane::Ship

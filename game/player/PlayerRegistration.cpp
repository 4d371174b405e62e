/*
 * Makes the player's component and asset types known to the engine's type registry, so that
 * content can refer to them. One call first registers the animation, effects and presentation
 * types and then the player's own, all under a single once flag. Content that uses these types,
 * such as the ape prefab, relies on the call having finished.
 */
#include "game/player/PlayerAnimatorEventRelay.h"
#include "game/player/PlayerFxController.h"
#include "game/player/PlayerRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/AnimationTypes.h"
#include "engine/render/effects/EffectsTypes.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerImpactSideEffectSO.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerStatsUpdater.h"
#include "game/player/PlayerVitalsController.h"
#include "game/player/ClimbingMask.h"
#include "game/player/ForceVolumes.h"
#include "game/player/GravityManipulator.h"
#include "game/player/MMEnvironmentProcessor.h"
#include "game/player/PenaltySpreaderTriggerComponent.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerLinkController.h"
#include "game/player/PlayerSensor.h"
#include "game/player/PlayerSystem.h"

#include <mutex>

namespace Player {

void RegisterPlayerTypes() {
    static std::once_flag once;
    // Later calls skip the body, and a call made on another thread during the first one waits
    // until it has finished. If the body throws, the flag stays unset and the next call runs it
    // again. Nothing called inside may call RegisterPlayerTypes, since entering the same once flag
    // from its own body deadlocks.
    std::call_once(once, [] {
        // The ape's animator, tail, skin states and effects.
        engine::render::RegisterAnimationTypes();
        engine::render::RegisterEffectsTypes();
        Orvane::RegisterPresentationTypes();
        engine::RegisterComponent<PlayerController>();
        engine::RegisterComponent<PlayerFxController>();
        engine::RegisterComponent<PlayerAnimatorEventRelay>();
        engine::RegisterComponent<Orvane::Map::DynamicForceProcessor>();
        engine::RegisterComponent<Orvane::Map::DynamicImpulseProcessor>();
        engine::RegisterComponent<Orvane::Map::ExplosionProcessor>();
        engine::RegisterComponent<Orvane::Map::ReviveTankProcessor>();
        engine::RegisterComponent<Orvane::Map::ForceSequenceProcessor>();
        engine::RegisterComponent<Orvane::Map::JumpPad>();
        // The leading :: names types at global scope, outside the Player namespace this function
        // sits in.
        engine::RegisterComponent<::PenaltySpreaderTriggerComponent>();
        engine::RegisterComponent<::PlayerInputBehaviour>();
        engine::RegisterComponent<::PlayerSystem>();
        // Assets go through RegisterAsset, not RegisterComponent, so a new entry needs the call
        // that matches its kind.
        engine::RegisterAsset<::PlayerColorMapSO>();
        engine::RegisterComponent<::PlayerLinkController>();
        engine::RegisterComponent<::FollowLinkedPlayer>();
        engine::RegisterComponent<::PlayerSensor>();
        engine::RegisterComponent<::ClimbingMask>();
        engine::RegisterComponent<::GravityManipulator>();
        engine::RegisterComponent<::MMEnvironmentProcessor>();
        engine::RegisterComponent<::PlayerPenaltyController>();
        engine::RegisterComponent<::CameraPenaltyController>();
        engine::RegisterAsset<::PlayerImpactSideEffectSO>();
        engine::RegisterComponent<::PlayerVitalsController>();
        engine::RegisterComponent<::PlayerStatsUpdater>();
        engine::RegisterComponent<Orvane::PlayerAnimatorController>();
    });
}

} // namespace Player

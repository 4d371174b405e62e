/*
 * Enters the player types into the engine's type registry through one function whose body takes
 * effect once per process. It first calls the registration functions for animation, effects and
 * presentation types, then registers its own components and assets. Some entries carry an explicit
 * name string and others rely on the type alone. The function has to run before anything looks
 * these types up in the registry.
 */
#include "game/player/PlayerAnimatorEventRelay.h"
#include "game/player/PlayerFxController.h"
#include "game/player/PlayerIKController.h"
#include "game/player/PlayerRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/AnimationTypes.h"
#include "engine/render/effects/EffectsTypes.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/player/BlockKickForce.h"
#include "game/player/CameraFollowHelpers.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerMapIcon.h"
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

namespace Orvane::Player {

void RegisterPlayerTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first one has finished, and later calls return at
    // once. If the body throws, the flag stays unset and the next call runs it again from the
    // start.
    std::call_once(once, [] {
        // The ape's animator, tail, skin states and effects.
        engine::render::RegisterAnimationTypes();
        engine::render::RegisterEffectsTypes();
        Presentation::RegisterPresentationTypes();
        // The leading :: is required: inside Orvane, plain Player would name Orvane::Player
        // instead of the global namespace that holds PlayerController.
        engine::RegisterComponent<::Player::PlayerController>();
        // The string is written by hand and not derived from the C++ type, so renaming or moving
        // the class leaves the registered name as it is.
        engine::RegisterComponent<PlayerFxController>("Player::PlayerFxController");
        engine::RegisterComponent<PlayerAnimatorEventRelay>("Player::PlayerAnimatorEventRelay");
        engine::RegisterComponent<PlayerIKController>();
        // These names carry the Orvane::Map prefix although the code here reaches the types
        // without it; the registered name is the string as written.
        engine::RegisterComponent<DynamicForceProcessor>("Orvane::Map::DynamicForceProcessor");
        engine::RegisterComponent<DynamicImpulseProcessor>("Orvane::Map::DynamicImpulseProcessor");
        engine::RegisterComponent<ExplosionProcessor>("Orvane::Map::ExplosionProcessor");
        engine::RegisterComponent<ReviveTankProcessor>("Orvane::Map::ReviveTankProcessor");
        engine::RegisterComponent<ForceSequenceProcessor>("Orvane::Map::ForceSequenceProcessor");
        engine::RegisterComponent<JumpPad>("Orvane::Map::JumpPad");
        // The :: picks the global class directly; an unqualified name would be searched for in
        // Orvane::Player and Orvane first.
        engine::RegisterComponent<::PenaltySpreaderTriggerComponent>();
        engine::RegisterComponent<PlayerInputBehaviour>("PlayerInputBehaviour");
        engine::RegisterComponent<::PlayerSystem>();
        engine::RegisterAsset<PlayerColorMapSO>("PlayerColorMapSO");
        engine::RegisterComponent<::PlayerLinkController>();
        engine::RegisterComponent<::FollowLinkedPlayer>();
        engine::RegisterComponent<PlayerSensor>("PlayerSensor");
        engine::RegisterComponent<ClimbingMask>("ClimbingMask");
        engine::RegisterComponent<GravityManipulator>("GravityManipulator");
        engine::RegisterComponent<MMEnvironmentProcessor>("MMEnvironmentProcessor");
        engine::RegisterComponent<::PlayerPenaltyController>();
        engine::RegisterComponent<::CameraPenaltyController>();
        // Asset types, marked ENGINE_ASSET in their class, go through RegisterAsset and not
        // RegisterComponent.
        engine::RegisterAsset<PlayerImpactSideEffectSO>("PlayerImpactSideEffectSO");
        engine::RegisterComponent<PlayerVitalsController>("PlayerVitalsController");
        engine::RegisterComponent<PlayerStatsUpdater>("PlayerStatsUpdater");
        engine::RegisterComponent<PlayerAnimatorController>("Orvane::PlayerAnimatorController");
        engine::RegisterComponent<CameraFollowPlayer>();
        engine::RegisterComponent<CameraSetRotationOnDisable>();
        engine::RegisterComponent<CameraLookRotationOverride>();
        engine::RegisterComponent<CameraHideCursorWhenEnabled>();
        engine::RegisterComponent<FollowPlayer>();
        engine::RegisterComponent<PlayerMapIcon>();
        engine::RegisterComponent<BlockKickForce>();
    });
}

} // namespace Orvane::Player

/*
 * Makes the presentation types known to the engine in one call: components and assets through the
 * type registry, the emote state behaviour and the texture swap track through the render module's
 * own registration. The list runs at most once to completion, however often and from whichever
 * thread it is asked for.
 */
#include "game/presentation/PresentationRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/StateMachineBehaviour.h"
#include "engine/render/timeline/TimelineAsset.h"
#include "game/presentation/CameraDutch.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/DevelopmentShells.h"
#include "game/presentation/ElectricArc.h"
#include "game/presentation/ElectricV1.h"
#include "game/presentation/EmoteStateBehaviour.h"
#include "game/presentation/FlyByForce.h"
#include "game/presentation/GameUtilities.h"
#include "game/presentation/OutlineMesh.h"
#include "game/presentation/PlayerSkinVisualsController.h"
#include "game/presentation/PlayerVisuals.h"
#include "game/presentation/PresentationLinks.h"
#include "game/presentation/RoomCulling.h"
#include "game/presentation/SkyboxJourney.h"
#include "game/presentation/SmallMotion.h"
#include "game/presentation/SparklesVfxController.h"
#include "game/presentation/SplineBenchmarker.h"
#include "game/presentation/TextureSwapTrack.h"
#include "game/presentation/VisualFX.h"
#include "game/presentation/VisualIntensitySetter.h"

#include <mutex>

namespace Orvane::Presentation {

void RegisterPresentationTypes() {
    // Shared by all callers. A second thread arriving during the first run waits in call_once
    // until the list is done, so on return the types are registered for it too. If the list
    // throws, the flag stays unset and the next call runs it again.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<GameUtilities>("GameUtilities");
        engine::RegisterComponent<GameObjectPool>("GameObjectPool");
        // The registered name is a literal, independent of the C++ name: this class lives in
        // Orvane::Presentation here but is registered under Orvane::FX. Renaming or moving a class
        // therefore leaves its registered name alone, and editing the string changes it.
        engine::RegisterComponent<SpawnFxTimeOverride>("Orvane::FX::SpawnFxTimeOverride");
        engine::RegisterComponent<ParticleSystemSfxPlayer>("Orvane::FX::ParticleSystemSfxPlayer");
        engine::RegisterAsset<VisualFXAsset>("Orvane::FX::VisualFXAsset");
        engine::RegisterAsset<CameraShakeFxConfig>("CameraShakeFxConfig");
        engine::RegisterComponent<CameraShakeEffectController>("CameraShakeEffectController");
        engine::RegisterComponent<CameraShakeFxEvent>("CameraShakeFxEvent");
        engine::RegisterComponent<ProximityShakeZone>("ProximityShakeZone");
        engine::RegisterComponent<CameraDutchEffectController>("CameraDutchEffectController");
        engine::RegisterComponent<DutchAngleTrigger>("DutchAngleTrigger");
        engine::RegisterComponent<VisualIntensitySetter>("VisualIntensitySetter");
        engine::RegisterComponent<OutlineMesh>("Orvane::FX::OutlineMesh");
        engine::RegisterAsset<OutlineMeshConfig>("Orvane::FX::OutlineMeshConfig");
        engine::RegisterComponent<PlayerSkinVisualsController>("PlayerSkinVisualsController");
        // Registered without a string, as are many of the entries below, so the name is not fixed
        // at this line.
        engine::RegisterComponent<TailController>();
        engine::RegisterComponent<PlayerCameraFollow>("PlayerCameraFollow");
        engine::RegisterAsset<SkyboxObjectRef>();
        engine::RegisterAsset<SkyboxSplineRef>();
        engine::RegisterAsset<SkyboxScenarioConfig>();
        engine::RegisterComponent<SkyboxObjectComponent>();
        engine::RegisterComponent<SkyboxSplineComponent>();
        engine::RegisterComponent<SkyboxController>();
        // Not a component on an object but a behaviour of an animation state machine, hence the
        // separate function.
        engine::render::RegisterStateMachineBehaviour<EmoteStateBehaviour>();
        engine::RegisterComponent<DebugAnimationController>();
        engine::RegisterComponent<RecorderBasedEnabler>();
        engine::RegisterComponent<RecorderBrainController>();
        engine::RegisterComponent<RecorderCameraController>();
        engine::RegisterComponent<RecorderSessionController>();
        engine::RegisterComponent<ElectricArc>();
        engine::RegisterComponent<ElectricV1>();
        engine::RegisterComponent<FlyByForceController>();
        engine::RegisterComponent<FlyByForceReceiver>();
        engine::RegisterComponent<SimpleAnimRotation>();
        engine::RegisterComponent<RotateOverTime>();
        engine::RegisterComponent<ShakeOverTime>();
        engine::RegisterComponent<HideAfterDuration>();
        engine::RegisterComponent<AnimationUtil>();
        engine::RegisterComponent<MeshColliderLinker>();
        // Outside this namespace, so it is written with its full qualification.
        engine::RegisterComponent<Vellora::ZRT::SparklesVfxController>();
        // Timeline tracks have a table of their own, apart from components and assets.
        engine::render::TimelineTrackTypes::Register<TextureSwapTrack>();
        // The culling types work as a set: the manager hides room lists and calls on the moving
        // objects registered with it.
        engine::RegisterComponent<RoomRendererList>();
        engine::RegisterComponent<OcclusionVolumeManager>();
        engine::RegisterComponent<DynamicObjectOcclusion>();
        engine::RegisterComponent<FogDisabler>();
        engine::RegisterComponent<FollowMainCamera>();
        engine::RegisterComponent<Benchmarking::SplineBenchmarker>();
    });
}

} // namespace Orvane::Presentation

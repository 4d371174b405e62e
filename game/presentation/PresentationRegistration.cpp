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

namespace Orvane {

void RegisterPresentationTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<::GameUtilities>();
        engine::RegisterComponent<::GameObjectPool>();
        engine::RegisterComponent<FX::SpawnFxTimeOverride>();
        engine::RegisterComponent<FX::ParticleSystemSfxPlayer>();
        engine::RegisterAsset<FX::VisualFXAsset>();
        engine::RegisterAsset<::CameraShakeFxConfig>();
        engine::RegisterComponent<::CameraShakeEffectController>();
        engine::RegisterComponent<::CameraShakeFxEvent>();
        engine::RegisterComponent<::ProximityShakeZone>();
        engine::RegisterComponent<::CameraDutchEffectController>();
        engine::RegisterComponent<::DutchAngleTrigger>();
        engine::RegisterComponent<::VisualIntensitySetter>();
        engine::RegisterComponent<FX::OutlineMesh>();
        engine::RegisterAsset<FX::OutlineMeshConfig>();
        engine::RegisterComponent<::PlayerSkinVisualsController>();
        engine::RegisterComponent<Presentation::TailController>();
        engine::RegisterComponent<::PlayerCameraFollow>();
        engine::RegisterAsset<Presentation::SkyboxObjectRef>();
        engine::RegisterAsset<Presentation::SkyboxSplineRef>();
        engine::RegisterAsset<Presentation::SkyboxScenarioConfig>();
        engine::RegisterComponent<Presentation::SkyboxObjectComponent>();
        engine::RegisterComponent<Presentation::SkyboxSplineComponent>();
        engine::RegisterComponent<Presentation::SkyboxController>();
        engine::render::RegisterStateMachineBehaviour<Presentation::EmoteStateBehaviour>();
        engine::RegisterComponent<Presentation::DebugAnimationController>();
        engine::RegisterComponent<Presentation::RecorderBasedEnabler>();
        engine::RegisterComponent<Presentation::RecorderBrainController>();
        engine::RegisterComponent<Presentation::RecorderCameraController>();
        engine::RegisterComponent<Presentation::RecorderSessionController>();
        engine::RegisterComponent<Presentation::ElectricArc>();
        engine::RegisterComponent<Presentation::ElectricV1>();
        engine::RegisterComponent<Presentation::FlyByForceController>();
        engine::RegisterComponent<Presentation::FlyByForceReceiver>();
        engine::RegisterComponent<Presentation::SimpleAnimRotation>();
        engine::RegisterComponent<Presentation::RotateOverTime>();
        engine::RegisterComponent<Presentation::ShakeOverTime>();
        engine::RegisterComponent<Presentation::HideAfterDuration>();
        engine::RegisterComponent<Presentation::AnimationUtil>();
        engine::RegisterComponent<Presentation::MeshColliderLinker>();
        engine::RegisterComponent<Vellora::ZRT::SparklesVfxController>();
        engine::render::TimelineTrackTypes::Register<Presentation::TextureSwapTrack>();
        engine::RegisterComponent<Presentation::RoomRendererList>();
        engine::RegisterComponent<Presentation::OcclusionVolumeManager>();
        engine::RegisterComponent<Presentation::DynamicObjectOcclusion>();
        engine::RegisterComponent<Presentation::FogDisabler>();
        engine::RegisterComponent<Presentation::FollowMainCamera>();
        engine::RegisterComponent<::Benchmarking::SplineBenchmarker>();
    });
}

} // namespace Orvane

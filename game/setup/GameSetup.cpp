/*
 * Prepares the game in two independent steps: RegisterGameTypes fills the process-wide type
 * registry, and SetUpGameWorld equips one world with its input, physics, camera rig and language.
 * RunGame sets up the world first and registers the types afterwards, so the world step must not
 * depend on a registered game type. Both have to be done before the world starts its first scene,
 * because that scene is loaded from content.
 */
#include "game/setup/GameSetup.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/kcc/KccRegistration.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/net/NetTypes.h"
#include "engine/netfsm/NetfsmTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/RigTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/animation/AnimationTypes.h"
#include "engine/render/effects/EffectsTypes.h"
#include "engine/render/timeline/TimelineTypes.h"
#include "engine/ui/UITypes.h"
#include "engine/voice/VoiceRegistration.h"
#include "game/core/CoreRegistration.h"
#include "game/frontend/FrontendRegistration.h"
#include "game/player/PlayerRegistration.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/progression/ProgressionRegistration.h"
#include "game/ship/ShipRegistration.h"
#include "framework/async/MainThreadDispatcher.h"
#include "framework/atoms/Atoms.h"
#include "framework/pools/DataAssetObjectPool.h"
#include "framework/safearea/SafeAreaComponents.h"
#include "framework/services/RuntimeAppServicesInitializer.h"
#include "framework/textfilter/ProfanityFilterSO.h"
#include "framework/ui/UICommon.h"
#include "game/audio/Registration.h"
#include "game/hud/HudRegistration.h"
#include "game/tutorial/TutorialRegistration.h"
#include "game/research/ResearchRegistration.h"
#include "game/input/InputRegistration.h"
#include "game/interactable/InteractableRegistration.h"
#include "game/stations/StationRegistration.h"
#include "game/mission/MissionRegistration.h"
#include "game/setup/VelloraViewReferences.h"
#include "game/ui/HudPips.h"
#include "game/ui/PregameUI.h"
#include "game/ui/InputDeviceBasedEnabler.h"
#include "game/ui/MissionResults.h"
#include "game/uicommon/Registration.h"
#include "game/utilities/Registration.h"
#include "vellora/VelloraRegistration.h"

#include <mutex>

namespace Orvane::Setup {

void RegisterGameTypes() {
    // The flag belongs to the process and not to a world, so several worlds in one process share a
    // single registration. If a call inside throws, the flag stays unset and the next caller runs
    // the whole list again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::input::RegisterInputTypes();
        engine::render::RegisterRenderTypes();
        engine::ui::RegisterUITypes();
        engine::net::RegisterNetTypes();
        engine::netfsm::RegisterNetfsmTypes();
        engine::kcc::RegisterKccTypes();
        KestrumGames::Services::RegisterServicesTypes();
        KestrumGames::Async::RegisterAsyncTypes();
        AdvanceObjectpool::RegisterPoolTypes();
        Utilities::RegisterUtilities();
        KestrumGames::UI::Common::RegisterUICommonTypes();
        KestrumGames::Atoms::RegisterAtomsTypes();
        Core::RegisterCoreTypes();
        // RegisterSessionTypes also makes this call under a flag of its own; the two flags know
        // nothing of each other, so neither stops the other's call.
        Progression::RegisterProgressionTypes();
        Presentation::RegisterPresentationTypes();
        Mission::RegisterMissionTypes();
        Input::RegisterGameInputTypes();
        engine::audio::RegisterAudioTypes();
        engine::voice::RegisterVoiceTypes();
        KestrumGames::TextFilter::RegisterTextFilterTypes();
        KestrumGames::UI::Common::RegisterSafeAreaTypes();
        UI::RegisterUIEnablerTypes();
        UI::RegisterHudPipTypes();
        UI::RegisterProgressUITypes();
        UI::RegisterPregameUITypes();
        Vellora::RegisterVelloraTypes();
        Audio::RegisterGameAudioTypes();
        UICommon::RegisterViewsTypes();
        Ship::RegisterShipTypes();
        Player::RegisterPlayerTypes();
        Interactable::RegisterInteractableTypes();
        Stations::RegisterStationTypes();
        Hud::RegisterHudTypes();
        Tutorial::RegisterTutorialTypes();
        Research::RegisterResearchTypes();
        Frontend::RegisterFrontendTypes();
        engine::render::RegisterAnimationTypes();
        engine::render::RegisterTimelineTypes();
        engine::render::RegisterEffectsTypes();
        engine::render::RegisterRigTypes();
        // This component comes from the setup folder itself and has no module function to register
        // it, so it is entered directly, under an explicit name.
        engine::RegisterComponent<VelloraViewReferences>("Orvane::VelloraViewReferences");
    });
}

void SetUpGameWorld(engine::World& world) {
    // These three accessors are called for their effect and their results are dropped: each takes
    // the world as an argument, so they can run before the scope below exists.
    engine::input::InputSystem::Of(world);
    engine::physics::PhysicsWorld::Get(world);
    engine::render::CameraRigSystem::Get(world);
    // InitializeIfNeeded takes no world, so the world has to be made the current one first.
    // RunGame already holds a scope on the same world; a caller that holds none gets it here, for
    // the rest of this function.
    engine::World::Scope scope(world);
    engine::localization::LocalizationManager::InitializeIfNeeded();
}

} // namespace Orvane::Setup

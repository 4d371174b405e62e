/*
 * Registers the component types of the publisher services with the engine's type registry in a
 * single pass, however many times or from however many threads it is asked to.
 */
#include "vellora/VelloraRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "vellora/AuthenticationService.h"
#include "vellora/PlatformManager.h"
#include "vellora/VLManager.h"
#include "vellora/cloudsave/CloudSaveSystem.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/ReachabilityWarning.h"
#include "vellora/ui/VLAuthenticationGameObjectController.h"
#include "vellora/ui/VelloraDeviceCodeLabel.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/user/VelloraUserManager.h"

#include <mutex>

namespace Vellora {

void RegisterVelloraTypes() {
    // The static flag is shared by all callers: a second one waits for a pass in progress and then
    // returns without registering anything. If a registration throws, the flag stays unset and the
    // next call runs the whole list again.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<Common::VLManager>();
        engine::RegisterComponent<Common::VelloraUserManager>();
        engine::RegisterComponent<Common::PlatformManager>();
        engine::RegisterComponent<Common::ReachabilityWarning>();
        engine::RegisterComponent<Common::VLAuthenticationGameObjectController>();
        engine::RegisterComponent<Common::VelloraQRCodeBehavior>();
        engine::RegisterComponent<Common::VelloraDeviceCodeLabel>();
        engine::RegisterComponent<Telemetry::TelemetryManager>();
        engine::RegisterComponent<CloudSave::CloudSaveSystem>();
        engine::RegisterComponent<Services::Initializers::AuthenticationServiceInitializer>();
    });
}

} // namespace Vellora

#include "game/stations/StationRegistration.h"

#include "game/interactable/InteractableRegistration.h"
#include "game/stations/consoles/ConsoleRegistration.h"
#include "game/stations/arcade/ArcadeRegistration.h"
#include "game/stations/surgery/SurgeryRegistration.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterStationTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Stations build on the usable objects' types.
        RegisterInteractableTypes();
        RegisterConsoleTypes();
        RegisterArcadeTypes();
        RegisterSurgeryTypes();
    });
}

} // namespace Orvane::Interactable

#include "game/stations/StationRegistration.h"

#include "game/interactable/InteractableRegistration.h"
#include "game/stations/consoles/ConsoleRegistration.h"
#include "game/stations/errands/ErrandRegistration.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterStationTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Stations build on the usable objects' types.
        RegisterInteractableTypes();
        RegisterConsoleTypes();
        RegisterErrandTypes();
    });
}

} // namespace Orvane::Interactable

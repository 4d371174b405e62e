#include "game/stations/StationRegistration.h"

#include "game/interactable/InteractableRegistration.h"
#include "game/stations/consoles/ConsoleRegistration.h"
#include "game/stations/galley/GalleyRegistration.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterStationTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Stations build on the usable objects' types.
        RegisterInteractableTypes();
        RegisterConsoleTypes();
        RegisterGalleyTypes();
    });
}

} // namespace Orvane::Interactable

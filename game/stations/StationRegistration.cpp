/*
 * Registers the station groups' component and asset types by running each group's own registration
 * function once per process. The usable objects' types go first and the groups follow in a fixed
 * order, so a new group is added by including its header and calling its function inside the same
 * block.
 */
#include "game/stations/StationRegistration.h"

#include "game/interactable/InteractableRegistration.h"
#include "game/stations/consoles/ConsoleRegistration.h"
#include "game/stations/hazards/HazardRegistration.h"
#include "game/stations/panels/PanelRegistration.h"
#include "game/stations/match/MatchStations.h"
#include "game/stations/botany/BotanyRegistration.h"
#include "game/stations/cinematics/ShipCinematics.h"
#include "game/stations/conduits/ConduitsRegistration.h"
#include "game/stations/repair/RepairRegistration.h"
#include "game/stations/arcade/ArcadeRegistration.h"
#include "game/stations/surgery/SurgeryRegistration.h"
#include "game/stations/errands/ErrandRegistration.h"
#include "game/stations/galley/GalleyRegistration.h"
#include "game/stations/cargo/CargoRegistration.h"

#include <mutex>

namespace Orvane::Stations {

void RegisterStationTypes() {
    static std::once_flag once;
    // Later calls return without registering again, and a caller on another thread waits until the
    // first run has finished. If a registration throws, the flag stays unset and the next call
    // starts again from the top.
    std::call_once(once, [] {
        // Stations build on the usable objects' types.
        Interactable::RegisterInteractableTypes();
        RegisterConsoleTypes();
        RegisterHazardTypes();
        RegisterPanelTypes();
        Interactable::RegisterMatchTypes();
        RegisterRepairTypes();
        RegisterBotanyTypes();
        RegisterConduitsTypes();
        RegisterArcadeTypes();
        RegisterSurgeryTypes();
        RegisterErrandTypes();
        RegisterGalleyTypes();
        RegisterCargoTypes();
        RegisterCinematicsTypes();
    });
}

} // namespace Orvane::Stations

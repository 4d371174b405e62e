/*
 * Keeps one record per world for each of the ship, the local crew member, the environment and the
 * lull console, so that the mission loop can reach them by interface. Objects are stored as engine
 * behaviours and cast back to the interface on each lookup. A setter stores only an object that
 * implements its interface, so a lookup gives either a usable interface or null.
 */
#include "game/core/MissionInterfaces.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Core {

namespace {

// Weak, so a record outliving its object reads as none.
struct ShipSlot {
    engine::Ref<engine::Behaviour> ship;
};
struct LocalCrewSlot {
    engine::Ref<engine::Behaviour> member;
};
struct EnvironmentSlot {
    engine::Ref<engine::Behaviour> environment;
};
struct LullConsoleSlot {
    engine::Ref<engine::Behaviour> console;
};

// `isShip` picks the interface to test: true for IMissionShip, false for IMissionCrewMember. The
// object comes back unchanged if it passes, else null, which empties the slot it is assigned to.
engine::Behaviour* Implementing(engine::Behaviour* object, bool isShip) {
    if (!object) return nullptr;
    bool implements = isShip ? dynamic_cast<IMissionShip*>(object) != nullptr
                             : dynamic_cast<IMissionCrewMember*>(object) != nullptr;
    return implements ? object : nullptr;
}

} // namespace

IMissionShip* IMissionShip::Current() {
    // The cast goes sideways from the behaviour to an interface it does not derive from, so it has
    // to be dynamic; an empty slot gives null.
    return dynamic_cast<IMissionShip*>(engine::WorldStatic<ShipSlot>().ship.Get());
}

void IMissionShip::SetCurrent(engine::Behaviour* ship) { engine::WorldStatic<ShipSlot>().ship = Implementing(ship, true); }

void IMissionShip::ClearCurrent(const engine::Behaviour* ship) {
    auto& slot = engine::WorldStatic<ShipSlot>();
    if (slot.ship.UncheckedPtr() == ship) slot.ship = nullptr;
}

IMissionCrewMember* IMissionCrewMember::Local() {
    return dynamic_cast<IMissionCrewMember*>(engine::WorldStatic<LocalCrewSlot>().member.Get());
}

void IMissionCrewMember::SetLocal(engine::Behaviour* member) {
    // Replaces whatever is recorded without checking who holds it, so null empties the slot even
    // if another ape has recorded itself since.
    engine::WorldStatic<LocalCrewSlot>().member = Implementing(member, false);
}

IMissionEnvironment* IMissionEnvironment::Current() {
    return dynamic_cast<IMissionEnvironment*>(engine::WorldStatic<EnvironmentSlot>().environment.Get());
}

void IMissionEnvironment::SetCurrent(engine::Behaviour* environment) {
    engine::WorldStatic<EnvironmentSlot>().environment =
        dynamic_cast<IMissionEnvironment*>(environment) ? environment : nullptr;
}

void IMissionEnvironment::ClearCurrent(const engine::Behaviour* environment) {
    auto& slot = engine::WorldStatic<EnvironmentSlot>();
    if (slot.environment.UncheckedPtr() == environment) slot.environment = nullptr;
}

IMissionLullConsole* IMissionLullConsole::Current() {
    return dynamic_cast<IMissionLullConsole*>(engine::WorldStatic<LullConsoleSlot>().console.Get());
}

void IMissionLullConsole::SetCurrent(engine::Behaviour* console) {
    engine::WorldStatic<LullConsoleSlot>().console = dynamic_cast<IMissionLullConsole*>(console) ? console : nullptr;
}

void IMissionLullConsole::ClearCurrent(const engine::Behaviour* console) {
    auto& slot = engine::WorldStatic<LullConsoleSlot>();
    if (slot.console.UncheckedPtr() == console) slot.console = nullptr;
}

} // namespace Orvane::Core

#pragma once
// Sirens and status boards: watch a room's volume every frame on every peer and raise one
// event when the room turns normal or gets an issue. Each kind works only once the crew has
// researched it; a reader without its research does nothing that frame.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace Orvane::Map {

class RoomEnvironmentProcessor;

class RoomEnvironmentReaderComponent : public engine::Behaviour {
    ENGINE_COMPONENT(RoomEnvironmentReaderComponent)
public:
    enum class RoomReaderType : std::int32_t { Sirens = 0, StatusBoardCockpit = 1, StatusBoardMechanical = 2 };

    engine::Ref<RoomEnvironmentProcessor> processor;
    engine::EventList<> OnRoomIsNormal;
    engine::EventList<> OnRoomHasIssue;
    RoomReaderType roomReaderType = RoomReaderType::Sirens;
    bool roomIsNormal = true;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    bool isResearched() const;
};

} // namespace Orvane::Map

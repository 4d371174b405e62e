#pragma once
// The microphone picker: lists the capture devices once voice chat is up and hands the one
// picked to its recorder.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/voice/Recorder.h"

#include <vector>

namespace engine::ui {
class Dropdown;
}

namespace Orvane::Frontend {

class MicrophoneDropdownFiller : public engine::Behaviour {
    ENGINE_COMPONENT(MicrophoneDropdownFiller)

public:
    engine::Ref<engine::ui::Dropdown> dropdown;
    std::vector<engine::voice::DeviceInfo> availableDevices;
    bool initialized = false;

    // The picked device; the empty descriptor while none is listed.
    engine::voice::DeviceInfo CurrentDevice() const;
    // An index naming no listed device changes nothing.
    void AssignMicrophone(int index);
    void Init();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    engine::Routine WaitForVoiceManager();
    void Fill();
};

} // namespace Orvane::Frontend

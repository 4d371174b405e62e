/*
 * Keeps one recording flag and two events for listeners in a singleton that declares itself
 * persistent.
 */
#pragma once
// The recording-state flag for whoever records gameplay video. Persistent.
#include "engine/core/Event.h"
#include "game/utilities/Singleton.h"

namespace Orvane::Utilities {

class RecorderDetector : public Utils::Singleton<RecorderDetector> {
    ENGINE_COMPONENT(RecorderDetector)
public:
    bool IsPersistentSingleton() const override { return true; }

    bool IsRecordingActive() const { return isRecordingActive_; }
    // Only stores the flag; neither event is raised from here, so a caller that wants listeners
    // told raises them itself.
    void SetIsRecordingActive(bool value) { isRecordingActive_ = value; }

    engine::Event<> OnRecordingStarted;
    engine::Event<> OnRecordingStopped;

private:
    bool isRecordingActive_ = false;
};

} // namespace Orvane::Utilities

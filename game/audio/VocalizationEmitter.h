#pragma once
// A speaker that says one thing at a time: a request interrupts a lower-priority line, is
// ignored or restarts when it repeats the line playing (as its asset says), or loses and
// waits in a queue (delayable) or is dropped. Queued lines start, oldest first, once the
// current one ends.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEventContext.h"
#include "game/audio/VocalizationSo.h"

#include <deque>
#include <memory>
#include <vector>

namespace Orvane::Audio {

class VocalizationEmitter : public engine::Behaviour {
    ENGINE_COMPONENT(VocalizationEmitter)
public:
    struct VocalizationInstance {
        int priority = 0;
        engine::Ref<VocalizationSo> so;
        std::shared_ptr<KestrumGames::Audio::AudioEventInstance> audioEventInstance;
        void Reflect(engine::FieldVisitor& v);
    };

    void Reflect(engine::FieldVisitor& v) override;

    std::vector<VocalizationInstance> vocalizations;
    bool isInitialized = false;
    VocalizationInstance* currentVocalization = nullptr;
    std::deque<VocalizationInstance*> delayedVocalizationQueue;

    void PlayVocalization(VocalizationSo* vocalizationSo);
    void CancelPendingVocalizations() { delayedVocalizationQueue.clear(); }
    bool IsVocalizationPlaying(VocalizationInstance* entry) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartEntry(VocalizationInstance& entry);
};

} // namespace Orvane::Audio

#pragma once
// One voiced sound of a character and its rules when the speaker is already talking.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"

#include <cstdint>

namespace Orvane::Audio {

class VocalizationSo : public engine::Asset {
    ENGINE_ASSET(VocalizationSo)
public:
    VocalizationSo();
    void Reflect(engine::FieldVisitor& v) override;
    std::int64_t ID() const { return id; }

    // Made from the creation time in ticks; authored assets keep theirs.
    std::int64_t id = 0;
    engine::Ref<KestrumGames::Audio::AudioEvent> audioEvent;
    // A new request while this plays restarts it.
    bool selfInterrupting = false;
    // A new request while this plays is ignored.
    bool selfDebouncing = false;
    // A request that loses on priority waits instead of being dropped.
    bool delayable = false;
};

} // namespace Orvane::Audio

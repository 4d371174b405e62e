#include "game/audio/VocalizationSo.h"

#include "engine/core/FieldCodecs.h"

#include <chrono>

namespace Orvane::Audio {

namespace {
// 100 ns units from the start of year 1 to the Unix epoch.
constexpr std::int64_t kTicksAtUnixEpoch = 621355968000000000LL;
} // namespace

VocalizationSo::VocalizationSo() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    id = kTicksAtUnixEpoch + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

void VocalizationSo::Reflect(engine::FieldVisitor& v) {
    v("id", id);
    v("audioEvent", audioEvent);
    v("selfInterrupting", selfInterrupting);
    v("selfDebouncing", selfDebouncing);
    v("delayable", delayable);
}

} // namespace Orvane::Audio

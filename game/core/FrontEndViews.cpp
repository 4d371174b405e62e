/*
 * Keeps both splash events in one per-world record, so listeners of one world do not hear
 * another's.
 */
#include "game/core/FrontEndViews.h"

#include "engine/base/WorldLocal.h"

#include <atomic>

namespace Orvane::Core {

namespace {
struct SplashEvents {
    engine::Event<> started;
    engine::Event<> finished;
};
SplashEvents& Events() { return engine::WorldStatic<SplashEvents>(); }
} // namespace

engine::Event<>& OnTessikSplashFinishedEvent() { return Events().finished; }
engine::Event<>& OnTessikSplashStartedEvent() { return Events().started; }

namespace {
// Unlike the events, this flag is shared by all worlds; being atomic, it can be read and set from
// different threads.
std::atomic<bool> g_splashShown{true};
}
bool SplashIsShown() { return g_splashShown; }
void SetSplashShown(bool shown) { g_splashShown = shown; }

} // namespace Orvane::Core

#include "game/core/FrontEndViews.h"

#include "engine/base/WorldLocal.h"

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

} // namespace Orvane::Core

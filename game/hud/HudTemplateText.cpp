/*
 * Warns about each faulty template text once per process, using a mutex-guarded set of texts
 * already reported.
 */
#include "game/hud/HudTemplateText.h"

#include "engine/log/Log.h"

#include <mutex>
#include <set>

namespace Orvane::Hud {

void ReportTemplateFault(const std::string& templ) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(templ).second) return;
    }
    // Runs after the lock is released, so logging does not hold up other threads.
    engine::Debug::LogWarning("HUD template does not fit its arguments: \"" + templ + "\"");
}

} // namespace Orvane::Hud

/*
 * Prints a tagged debug line when the current world's flag is on; the flag starts off, and callers
 * build the message text even when nothing is printed.
 */
#include "vellora/rest/DevLog.h"

#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

namespace Vellora::Common {

namespace {
struct DevLogState {
    bool verbose = false;
};
} // namespace

void DevLog::Verbose(const std::string& message) {
    if (VerboseEnabled()) engine::Debug::Log("[verbose] " + message);
}
bool DevLog::VerboseEnabled() { return engine::WorldStatic<DevLogState>().verbose; }
void DevLog::SetVerboseEnabled(bool enabled) { engine::WorldStatic<DevLogState>().verbose = enabled; }

} // namespace Vellora::Common

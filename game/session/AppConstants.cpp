/*
 * Holds process-wide settings in file-level variables that may be used from several threads: the
 * run mode is atomic, and a mutex guards the web host. The two page links are built from the host
 * on each call, so a new host shows in the next link requested, not in strings already handed out.
 */
#include "game/session/AppConstants.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/PlayerPrefs.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Orvane {

namespace {
std::atomic<int> g_runMode{0};
std::mutex g_hostMutex;
std::string g_webHost = "http://127.0.0.1";
} // namespace

std::string AppConstants::SupportDeskDomainName;
std::string AppConstants::SupportDeskAppId;

AppConstants::RunModeType AppConstants::RunMode() { return static_cast<RunModeType>(g_runMode.load()); }
void AppConstants::SetRunModeValue(RunModeType mode) { g_runMode = static_cast<int>(mode); }

void AppConstants::SetRunMode(RunModeType runModeType) {
    // Must be read before the new mode is set, because the check below compares the stored value
    // with the mode being replaced.
    RunModeType before = RunMode();
    SetRunModeValue(runModeType);
    // A stored 7 counts as 2, and a stored -1 as 0.
    int stored = std::clamp(engine::PlayerPrefs::GetInt("DevelopmentBuildMode", 0), 0, 2);
    if (stored != static_cast<int>(before)) {
        engine::PlayerPrefs::SetInt("DevelopmentBuildMode", static_cast<int>(runModeType));
        engine::PlayerPrefs::Save();
    }
}

std::string AppConstants::TermsOfServiceURL() {
    std::lock_guard lock(g_hostMutex);
    return g_webHost + "/tos/index.html";
}
std::string AppConstants::PrivacyPolicyURL() {
    std::lock_guard lock(g_hostMutex);
    return g_webHost + "/privacy/index.html";
}
void AppConstants::SetPublisherWebHost(const std::string& host) {
    std::lock_guard lock(g_hostMutex);
    g_webHost = host;
}

} // namespace Orvane

void BuildSupport::BuildTimeInfoManifest::Reflect(engine::FieldVisitor& v) {
    v("PlasticChangesetNumber", PlasticChangesetNumber);
}

#include "vellora/IOSSafariAuth.h"

#include "engine/log/Log.h"
#include "engine/platform/Browser.h"

namespace Vellora::Platforms {

void iOSSafariAuth::Open(const std::string& url, const std::string& callbackScheme,
                         const std::function<void(const std::string&, bool)>& onComplete) {
    // The link carries a sign-in code: only the callback scheme is logged.
    engine::Debug::Log("iOSSafariAuth.Open - no in-app browser on this platform (callback scheme " + callbackScheme + ")");
    engine::Debug::Log("iOSSafariAuth.Open - opening the system browser");
    engine::platform::Browser::OpenURL(url);
    if (onComplete) onComplete("not_ios", false);
}

} // namespace Vellora::Platforms

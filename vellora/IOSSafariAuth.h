#pragma once
// The in-app browser sign-in of another phone platform. Here it opens the link in the
// system browser and reports at once that no in-app session ran.
#include <functional>
#include <string>

namespace Vellora::Platforms {

class iOSSafariAuth {
public:
    // Opens `url` in the browser and calls onComplete("not_ios", false).
    static void Open(const std::string& url, const std::string& callbackScheme,
                     const std::function<void(const std::string&, bool)>& onComplete);
    static void Cancel() {}
    static bool IsActive() { return false; }
};

} // namespace Vellora::Platforms

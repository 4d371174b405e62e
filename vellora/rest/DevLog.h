#pragma once
// The developer debug channel: verbose lines that are written only when turned on (per
// world). Never give it a token or a body that carries one.
#include <string>

namespace Vellora::Common {

class DevLog {
public:
    static void Verbose(const std::string& message);
    static bool VerboseEnabled();
    static void SetVerboseEnabled(bool enabled);
};

} // namespace Vellora::Common

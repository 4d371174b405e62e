#pragma once
// Links that open the game (the "zrt:" scheme, registered by scripts/install-desktop):
// the desktop starts `orvane --deep-link URL`, which hands the link to the world once
// its first scene is loaded, or to a game already running (DeepLinkListener). What a link means is up to its subscribers; the platform
// passes it on as received and never logs it (sign-in links carry codes).
#include "engine/core/Application.h"

#include <string>

namespace engine::platform {

class DeepLinks {
public:
    // Per world: raised on the world's thread for every activation.
    static ApplicationEvent<void(const std::string&)>& deepLinkActivated();
    // The last link received, empty when none (a subscriber that comes later reads it here).
    static std::string absoluteURL();
    // Stores `url` and raises the event now. An empty link is ignored.
    static void Activate(const std::string& url);
};

} // namespace engine::platform

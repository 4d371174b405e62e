#pragma once
// What the scene flow asks of the front end's screens. The flow sits below the front end, so
// it reaches the loading screen and the splash through these; game/frontend implements them.
#include "engine/core/Event.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

// Which look a scene transition's loading screen takes.
enum class LoadingType : std::int32_t { Generic = 0, Launch = 1, Hangar = 2 };

class ILoadingScreenView {
public:
    virtual ~ILoadingScreenView() = default;
    // Each shows the view in its look (the slide show, the launch pad, the hangar).
    virtual void TriggerPolaroidsLoading(const std::string& bannerMessage) = 0;
    virtual void TriggerLaunchLoading(const std::string& bannerMessage) = 0;
    virtual void TriggerHangarLoading(const std::string& bannerMessage) = 0;
    virtual void Hide() = 0;
    // True while the view is still coming in (the flow loads once it is fully shown).
    virtual bool IsShowing() const = 0;
};

// The splash that covers the first seconds; told once the first menu is up.
class IStartUpSplash {
public:
    virtual ~IStartUpSplash() = default;
    virtual void OnMainSceneLoaded() = 0;
};

// Per world: raised once the brand splash has gone; the start-up loader waits for it.
engine::Event<>& OnTessikSplashFinishedEvent();
// Per world: raised when the brand splash starts.
engine::Event<>& OnTessikSplashStartedEvent();
// Whether this run shows the brand splash at all: a headless run has nobody to show it to,
// so its start-up does not wait for it. Shown unless the program says otherwise.
bool SplashIsShown();
void SetSplashShown(bool shown);

} // namespace Orvane::Core

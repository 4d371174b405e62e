#pragma once
// Sends the popups that the publisher's services and the session flow ask for to the
// world's popup queue. A world that nobody watches (headless) keeps their default: the
// popup is logged and its button pressed at once, so retries still happen.
namespace Orvane::Setup {

// `interactive`: a player can see and press popups in this world.
void InstallPopupRouting(bool interactive);

} // namespace Orvane::Setup

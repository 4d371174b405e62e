#pragma once
// The match's state machine as the session flow sees it. The machine and its states sit
// above the session, so the game manager holds it by this base and asks it through these.
#include "engine/net/NetworkBehaviour.h"

namespace Orvane::Core {

class MatchStateMachineBase : public engine::net::NetworkBehaviour {
public:
    // True while any match state runs (the tutorial runs without one).
    virtual bool HasActiveState() const = 0;
    virtual bool IsInGameOrPregame() const = 0;
    // The summary or the way to it, by the active state alone.
    virtual bool IsSummaryActive() const = 0;
    // The summary itself.
    virtual bool IsInSummary() const = 0;
    virtual bool IsCrewWin() const = 0;
    virtual bool IsEndlessPlay() const = 0;
    // On the state authority: the lobby launches the mission; elsewhere nothing happens.
    virtual void Server_StartPlay() = 0;
    // On the state authority: the mission ends, won or lost, and the summary follows.
    virtual void Server_EndMission(bool won) = 0;
};

} // namespace Orvane::Core

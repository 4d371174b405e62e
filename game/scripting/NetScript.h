#pragma once
// The scripted client of `orvane --headless --host-code | --join-code | --public`: it starts
// a session on the default transport, spawns a small networked probe that counts ticks up
// to --probe-ticks, and logs what it sees, in lines tests read:
//   NET started session=ROOM region=eu player=[Player:2] master=[Player:1] players=2/8
//   NET start failed reason=GameIsFull(7) message=...
//   NET player joined [Player:3]      NET player left [Player:3]      NET master [Player:2]
//   NET view master=1 players=1,2 probes=1:120,2:120 masterprobe=1:120
//   NET shutdown reason=ConnectionTimeout(18)
// A view line comes whenever the view changes (at most four a second) and every two
// seconds. A failed start quits with exit code 3, an unexpected shutdown with 4.
#include "game/scripting/ScriptedClientOptions.h"

namespace Orvane::Scripting {

// Registers the probe prefabs (every process of a session does).
void RegisterNetProbes();
// Adds the scripted client to the current world.
void StartScriptedClient(const ScriptedClientOptions& options);

} // namespace Orvane::Scripting

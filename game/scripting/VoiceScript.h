#pragma once
// Voice for the scripted client: with --voice-tone HZ it transmits a test tone on the
// global voice group; every scripted client plays the other players' voices and logs, once
// a second while frames arrive, a line tests read:
//   VOICE heard [Player:1] frames=48 concealed=0 peak=0.50
#include <CLI/CLI.hpp>

namespace Orvane::Scripting {

struct VoiceOptions {
    double toneHz = 0;
};

void AddVoiceOptions(CLI::App& cli, VoiceOptions& options);
// Adds the scripted voice to the current world.
void StartScriptedVoice(const VoiceOptions& options);

} // namespace Orvane::Scripting

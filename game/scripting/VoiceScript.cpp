/*
 * Gives a scripted run its voice traffic: one component can send a test tone in place of a
 * microphone, creates a speaker for each remote player, and logs what those speakers have played.
 * StartScriptedVoice sets the options after adding the component, and Start reads them. The object
 * lasts across scene loads, and the speaker objects are its children, so they last with it.
 */
#include "game/scripting/VoiceScript.h"

#include "engine/core/Behaviour.h"
#include "engine/text/Format.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkRunner.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/TestSignal.h"
#include "engine/voice/VoiceConnection.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Orvane::Scripting {

using namespace engine;

namespace {

class ScriptedVoice : public Behaviour {
    ENGINE_COMPONENT(ScriptedVoice)

public:
    VoiceOptions options;

protected:
    void Start() override {
        auto* connection = gameObject()->AddComponent<voice::VoiceConnection>();
        // With no tone the connection above is still added, so this client sends nothing but can
        // listen.
        if (options.toneHz > 0) {
            // The device is added before the recorder selects it, and both places must use the
            // same name.
            voice::AddToneDevice("Test tone", static_cast<float>(options.toneHz));
            auto* recorder = gameObject()->AddComponent<voice::Recorder>();
            recorder->MicrophoneDevice.IDString = "Test tone";
            recorder->TransmitEnabled = true;
            connection->PrimaryRecorder = recorder;
            Debug::Log(Format("VOICE sending tone={0}", options.toneHz));
        }
    }

    void Update() override {
        auto* runner = net::NetworkRunner::Default();
        if (!runner || !runner->IsRunning()) return;
        for (net::PlayerRef p : runner->ActivePlayers()) {
            // Runs every frame, so a player already in the map is skipped; otherwise each frame
            // would create another speaker for the same player.
            if (p == runner->LocalPlayer() || speakers_.count(p)) continue;
            auto* go = GameObject::Create("Voice of " + p.ToString());
            go->transform()->SetParent(transform(), false);
            auto* speaker = go->AddComponent<voice::Speaker>();
            speaker->SetActor(p);
            speakers_[p] = speaker;
        }
        double t = Time::realtimeSinceStartupAsDouble();
        // Limits only the report to once a second; new players are picked up above on every frame.
        if (t - lastReport_ < 1.0) return;
        lastReport_ = t;
        for (auto& [player, ref] : speakers_) {
            auto* s = ref.Get();
            // Skips a speaker that has been destroyed, or that has neither played nor concealed a
            // frame yet.
            if (!s || s->framesPlayed + s->framesConcealed == 0) continue;
            float peak = 0;
            // The peak is the largest absolute sample of the last frame alone: 0.2, -0.5 and 0.1
            // give 0.50, and an empty frame gives 0.00.
            for (float x : s->LastFrame()) peak = std::max(peak, std::fabs(x));
            Debug::Log(Format("VOICE heard {0} frames={1} concealed={2} peak={3:F2}", player.ToString(), s->framesPlayed,
                              s->framesConcealed, peak));
        }
    }

private:
    std::map<net::PlayerRef, Ref<voice::Speaker>> speakers_;
    double lastReport_ = 0;
};

} // namespace

void AddVoiceOptions(CLI::App& cli, VoiceOptions& options) {
    cli.add_option("--voice-tone", options.toneHz, "Scripted client: transmit a test tone of this many Hz as voice");
}

void StartScriptedVoice(const VoiceOptions& options) {
    auto* go = GameObject::Create("ScriptedVoice");
    engine::Object::DontDestroyOnLoad(go);
    go->AddComponent<ScriptedVoice>()->options = options;
}

} // namespace Orvane::Scripting

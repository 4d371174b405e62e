/*
 * Gives the animation tests their common ground: content written to disk as JSON, then loaded and
 * played on objects in a test world. The fixture registers the types before a test body runs, so
 * files and prefabs may name them. Tests write an asset through it, load it by the same relative
 * path, and afterwards look at the pose, at the calls a Receiver has collected and at the log.
 */
#pragma once
// A headless world with a fresh content folder, the animation types registered, and two
// small components to animate and to receive events.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/animation/AnimationClip.h"
#include "engine/render/animation/AnimationTypes.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace anim_tests {

// A reflected float to animate.
class Fader : public engine::Behaviour {
    ENGINE_COMPONENT(Fader)
public:
    float alpha = 1.0f;
    // An int next to the float, so a test can ask for a curve on a reflected field of the wrong
    // type.
    int count = 0;
    void Reflect(engine::FieldVisitor& v) override {
        v("alpha", alpha);
        v("count", count);
    }
};

// Records the animation events it is sent.
class Receiver : public engine::Behaviour {
    ENGINE_COMPONENT(Receiver)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    // The cast drops the fraction, so an argument of 3.0 is recorded as "Step 3".
    void Step(float value) { calls.push_back("Step " + std::to_string(static_cast<int>(value))); }
    void Named(std::string value) { calls.push_back("Named " + value); }
    // Takes the whole event, so the record shows the weight it was sent with, as a truncated
    // percentage: 0.25 becomes 25.
    void Weighed(engine::render::AnimationEvent e) {
        calls.push_back("Weighed " + e.functionName + " " + std::to_string(static_cast<int>(e.weight * 100)));
    }
    void Methods(engine::MethodList& m) override {
        m("Ping", &Receiver::Ping);
        m("Step", &Receiver::Step);
        m("Named", &Receiver::Named);
        m("Weighed", &Receiver::Weighed);
    }
    std::string Joined() const {
        std::string out;
        for (auto& c : calls) out += (out.empty() ? "" : ", ") + c;
        return out;
    }
};

class AnimationFixture : public testkit::WorldFixture {
protected:
    AnimationFixture() {
        engine::render::RegisterRenderTypes();
        engine::render::RegisterAnimationTypes();
        engine::RegisterComponent<Fader>("test::Fader");
        engine::RegisterComponent<Receiver>("test::Receiver");
    }
    // Creates missing parent folders and replaces an earlier file at that path. The stream is a
    // temporary, closed at the end of its statement, so the text is written out before a test
    // loads it.
    void Write(const std::string& path, const std::string& text) {
        auto file = folder.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // An asset file of `type` with these fields.
    void WriteAsset(const std::string& path, const std::string& type, const std::string& fields) {
        // Both strings go in unescaped, so `fields` must be valid JSON itself. The asset name is
        // "x" whatever the path.
        Write(path, R"({"type": ")" + type + R"(", "name": "x", "fields": )" + fields + "}");
    }
    bool LoggedError(const std::string& text) const { return log.Contains(engine::LogType::Error, text); }
    bool LoggedWarning(const std::string& text) const { return log.Contains(engine::LogType::Warning, text); }

    // Declared before `root`, which is built from this path and destroyed first.
    testkit::TempFolder folder;
    testkit::ScopedContentRoot root{folder.path().string()};
};

// A clip JSON holding `value` on the root's localPosition.x from 0 to `length`.
inline std::string ConstantClip(float value, float length, bool loop = false, const std::string& events = "[]") {
    // std::to_string writes plain decimals such as 0.250000, which JSON reads as numbers.
    std::string v = std::to_string(value), l = std::to_string(length);
    return R"({"length": )" + l + R"(, "loop": )" + (loop ? "true" : "false") +
           R"(, "curves": [{"path": "", "property": "localPosition.x", "curve": {"keys": [{"time": 0, "value": )" + v +
           R"(}, {"time": )" + l + R"(, "value": )" + v + R"(}]}}], "events": )" + events + "}";
}

} // namespace anim_tests

#pragma once
// Guards for process-wide state that tests change: each puts things back when it goes,
// also when the test failed half-way or its fixture threw, so no test leaks into the next.
#include "engine/assets/ContentFile.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"

#include <string>
#include <vector>

namespace testkit {

// An empty scene list for the test; the list found before comes back afterwards.
class ScopedSceneRegistry {
public:
    ScopedSceneRegistry() {
        for (int i = 0; i < engine::SceneRegistry::Count(); ++i)
            if (const auto* e = engine::SceneRegistry::FindByIndex(i)) saved_.push_back({e->path, e->build});
        engine::SceneRegistry::Clear();
    }
    ~ScopedSceneRegistry() {
        engine::SceneRegistry::Clear();
        for (auto& e : saved_) engine::SceneRegistry::Register(e.path, e.build);
    }
    ScopedSceneRegistry(const ScopedSceneRegistry&) = delete;
    ScopedSceneRegistry& operator=(const ScopedSceneRegistry&) = delete;

private:
    struct Saved {
        std::string path;
        engine::SceneBuilder build;
    };
    std::vector<Saved> saved_;
};

// The console sink off while it lives (captures still see every message).
class QuietConsole {
public:
    QuietConsole() { engine::Debug::SetConsoleEnabled(false); }
    ~QuietConsole() { engine::Debug::SetConsoleEnabled(true); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
};

// The content folder for the test; the default one afterwards.
class ScopedContentRoot {
public:
    explicit ScopedContentRoot(const std::string& folder) { engine::SetContentRoot(folder); }
    ~ScopedContentRoot() { engine::SetContentRoot(""); }
    ScopedContentRoot(const ScopedContentRoot&) = delete;
    ScopedContentRoot& operator=(const ScopedContentRoot&) = delete;
};

} // namespace testkit

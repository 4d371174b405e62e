#pragma once
// A headless world with the shipped map loaded as content (no session): its stations, rooms
// and walls as authored.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Scene.h"
#include "game/setup/GameSetup.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

class ShippedMapFixture : public testkit::WorldFixture {
protected:
    // False (with the test skipped) where the content folder is not known.
    bool LoadMap() {
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        if (!dir) return false;
        Orvane::Setup::RegisterGameTypes();
        engine::SetContentRoot(dir);
        engine::SceneRegistry::Register("tests/Moon", [](engine::World&, engine::Scene&) {
            engine::BuildContentScene("scenes/MoonMap.scene.json");
        });
        engine::SceneManager::LoadScene("tests/Moon");
        Frames(2);
        for (const auto& e : log.Messages(engine::LogType::Error)) ADD_FAILURE() << e;
        return true;
    }
    void TearDown() override {
        WorldFixture::TearDown();
        engine::SetContentRoot("");
    }
};

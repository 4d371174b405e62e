// The ship's effects where the map places them: the fuse box sparks to the floor and bolts to
// the marks around it, the breach throws its debris over the hull, the monitor cycles its
// looks, the reactor turns, and the stations' sparkles wait stopped until a station starts them.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "game/presentation/ElectricArc.h"
#include "game/presentation/ElectricV1.h"
#include "game/presentation/FlyByForce.h"
#include "game/presentation/PresentationLinks.h"
#include "game/presentation/SparklesVfxController.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vector3;
using namespace Orvane::Presentation;

class EffectsContent : public ShippedMapFixture {
protected:
    engine::Transform* Placed(const char* path) {
        std::string p(path);
        auto slash = p.find('/');
        GameObject* root = nullptr;
        for (GameObject* r : engine::World::Require().RootObjects())
            if (r->name() == p.substr(0, slash)) root = r;
        if (!root) return nullptr;
        return slash == std::string::npos ? root->transform() : root->transform()->Find(p.substr(slash + 1));
    }
};

TEST_F(EffectsContent, TheShipsEffectsRunWhereTheMapPlacesThem) {
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";

    // Sparks: the fuse box's loop strikes arcs from its spark point down to the deck.
    engine::Transform* sparks = Placed("FuseSparkPoint/Sparks");
    ASSERT_NE(sparks, nullptr);
    sparks->GetComponent<AnimationUtil>()->Play();
    int strikes = 0;
    std::set<int> seen;
    for (int f = 0; f < 40; ++f) {
        Frame(0.05f);
        for (ElectricArc* arc : engine::FindObjectsOfType<ElectricArc>()) {
            if (!arc->isArcInstance || !seen.insert(arc->GetInstanceID()).second) continue;
            ++strikes;
            EXPECT_NEAR(arc->endPoint.y, 0.0f, 0.3f) << "on the deck";
            EXPECT_LE(std::hypot(arc->endPoint.x, arc->endPoint.z - 13.3f), 1.2f + 1e-3f);
        }
    }
    EXPECT_GE(strikes, 4) << "the clip strikes four times a lap";
    sparks->GetComponent<AnimationUtil>()->Stop();

    // Bolts: a burst to every mark in reach, then the zapper hides itself.
    engine::Transform* zapper = Placed("FuseZapOrigin/Zapper");
    ASSERT_NE(zapper, nullptr);
    std::vector<Vector3> marks;
    for (const char* name : {"FuseArcTarget", "FuseArcTarget (1)", "FuseArcTarget (2)", "FuseArcTarget (3)"})
        marks.push_back(GameObject::Find(name)->transform()->position());
    zapper->gameObject()->SetActive(true);
    std::set<int> bolts;
    for (int f = 0; f < 20; ++f) {
        Frame(0.05f);
        for (ElectricV1* bolt : engine::FindObjectsOfType<ElectricV1>()) {
            if (!bolt->isArcInstance || !bolts.insert(bolt->GetInstanceID()).second) continue;
            bool onAMark = false;
            for (Vector3 m : marks) onAMark = onAMark || Vector3::Distance(m, bolt->endPoint) < 1e-4f;
            EXPECT_TRUE(onAMark);
        }
    }
    EXPECT_GE(bolts.size(), 4u * 3);
    Frames(30, 0.05f);
    EXPECT_FALSE(zapper->gameObject()->activeSelf());

    // Debris: thrown over the hull, gone from sight before the group hides itself.
    engine::Transform* debris = Placed("HullBreachDebris");
    ASSERT_NE(debris, nullptr);
    std::vector<std::pair<engine::Transform*, Vector3>> pieces;
    for (FlyByForceReceiver* r : debris->GetComponentsInChildren<FlyByForceReceiver>(true))
        pieces.emplace_back(r->transform(), r->transform()->position());
    ASSERT_EQ(pieces.size(), 6u);
    debris->gameObject()->SetActive(true);
    Frames(50, 0.02f);
    for (auto& [piece, start] : pieces) {
        EXPECT_GT(Vector3::Distance(piece->position(), start), 1.0f) << piece->gameObject()->name();
        EXPECT_GT(piece->position().y, 6.0f) << "over the hull, clear of the crew";
    }

    // The monitor's looks through a lap of its loop.
    engine::Transform* monitor = Placed("CockpitMonitor");
    auto* director = monitor->GetComponent<engine::render::PlayableDirector>();
    ASSERT_TRUE(director->state() == engine::render::PlayState::Playing);
    struct At {
        double time;
        const char* texture;
    };
    for (At at : {At{2, "ScreenCourse"}, At{6, "ScreenWave"}, At{10, "ScreenAlert"}, At{1, "ScreenCourse"}}) {
        director->SetTime(at.time);
        auto texture = monitor->GetComponent<engine::render::MeshRenderer>()->sharedMaterials()[0]->GetTexture("_MainTex");
        ASSERT_TRUE(texture);
        EXPECT_NE(texture->assetPath.find(at.texture), std::string::npos) << texture->assetPath << " at " << at.time;
    }

    EXPECT_GT(std::abs(Placed("ReactorCore")->localEulerAngles().y), 1.0f) << "the core turns";

    // Stations' sparkles wait stopped for their station.
    auto sparkles = engine::FindObjectsOfType<Vellora::ZRT::SparklesVfxController>(true);
    EXPECT_GE(sparkles.size(), 6u);
    for (auto* s : sparkles) {
        ASSERT_TRUE(s->highlightParticles) << s->gameObject()->name();
        EXPECT_FALSE(s->highlightParticles->isPlaying()) << s->gameObject()->name();
    }
}

} // namespace

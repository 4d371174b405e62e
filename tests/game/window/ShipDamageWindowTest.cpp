// The damaged ship's look in a window: blended to full damage, the vignette reddens the corners,
// thicker fog swallows a far wall and the crack panel shows its cracks, where the undamaged
// frame showed none of these; the status board's bars draw as high as the board sets them.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperties.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ship/ShipDamageVisualManager.h"
#include "game/ship/ShipStatusBoardVisuals.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace engine::render;

// Renders one scene twice on a single cluster member, before and after a blend to damage 1, and
// compares the two pictures pixel by pixel. The scene builder sets the undamaged look and hands
// back its camera, which never moves, so a world point projected through it names the same pixel
// in both pictures. The first picture must be taken before the bars are set and the blend starts.
// Without a display or an OpenGL window the test is skipped.
std::shared_ptr<Material> ShipDamagePaint(const char* shader, Color colour, int queue) {
    auto m = std::make_shared<Material>(shader);
    m->renderQueue = queue;
    m->SetColor(colour);
    return m;
}

struct ShipDamagePicture {
    int width = 0;
    std::vector<Color32> pixels;
    // Black outside the picture.
    Color32 At(int x, int y) const {
        // The height follows from the pixel count. An empty picture has width 0, which skips the
        // division and puts each coordinate outside.
        const int height = width > 0 ? int(pixels.size()) / width : 0;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            // The failure is non-fatal, so the test carries on with the black pixel and reports
            // its other checks too.
            ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the picture";
            return Color32(0, 0, 0, 255);
        }
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

Camera* ShipDamageScene() {
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition(Vector3(0, 0, -6));
    cam->clearFlags = CameraClearFlags::SolidColor;
    // The same grey as the fog, at the start and at full damage: fogged things fade towards the
    // background, and only the fog's density changes.
    cam->backgroundColor = Color(0.5f, 0.5f, 0.5f, 1);
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::ExponentialSquared);
    RenderSettings::SetFogColor(Color(0.5f, 0.5f, 0.5f, 1));
    RenderSettings::SetFogDensity(0.01f);
    auto shape = [](const char* name, Vector3 at, Vector3 scale, std::shared_ptr<Material> m, PrimitiveType type) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(type);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
    };
    // The wall is 1 deep and centred at z 20, so its near face is at z 19.5, the depth sampled
    // later.
    shape("FarWall", Vector3(-6, 0, 20), Vector3(8, 8, 1), ShipDamagePaint("Unlit/Color", Color(1, 1, 1, 1), 2000),
          PrimitiveType::Cube);
    auto cracks = ShipDamagePaint("Custom/Cracks", Color(0.02f, 0.02f, 0.03f, 1), 3000);
    cracks->SetFloat("_Cull", 0);
    shape("Cracks", Vector3(1.5f, 0, 0), Vector3(2.5f, 2.5f, 1), cracks, PrimitiveType::Quad);

    // The status board: two bar fills growing up from their bottoms, empty until the board sets them.
    auto* board = ui::RectTransform::Create("Board");
    board->gameObject()->AddComponent<ui::Canvas>()->SetRenderMode(ui::RenderMode::WorldSpace);
    board->SetSizeDelta(Vector2(100, 100));
    board->transform()->SetPosition(Vector3(-1.3f, -1.5f, 0));
    // At 0.01 scale the 100 by 100 board is one world unit square, and stays left of the crack
    // panel, which starts at x 0.25.
    board->transform()->SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    auto* bars = board->gameObject()->AddComponent<Orvane::Ship::ShipStatusBoardVisuals>();
    auto fill = [&](const char* name, float x, Color colour) {
        auto* r = ui::RectTransform::Create(name, board);
        // With the pivot on the bottom edge, scaling y moves only the top. The 90 high bar starts
        // at -45, so at full scale it reaches 45.
        r->SetPivot(Vector2(0.5f, 0));
        r->SetSizeDelta(Vector2(40, 90));
        r->transform()->SetLocalPosition(Vector3(x, -45, 0));
        r->transform()->SetLocalScale(Vector3(1, 0, 1));
        r->gameObject()->AddComponent<ui::Image>()->SetColor(colour);
        return r;
    };
    bars->damageMask = fill("DamageFill", -25, Color(1, 0, 0, 1));
    bars->distanceMask = fill("DistanceFill", 25, Color(0, 1, 1, 1));

    auto profile = std::make_shared<VolumeProfile>();
    profile->Add<ChromaticAberration>()->intensity.Override(0);
    auto* vignette = profile->Add<Vignette>();
    vignette->intensity.Override(0.2f);
    vignette->color.Override(Color(0, 0, 0, 1));
    auto* volume = GameObject::Create("Volume")->AddComponent<Volume>();
    volume->sharedProfile = profile;
    // Created inactive so that the volume and the limits are set before the manager first becomes
    // active.
    auto* go = GameObject::Create("ShipDamage", false);
    auto* manager = go->AddComponent<Orvane::Ship::ShipDamageVisualManager>();
    manager->postProcessVolume = volume;
    manager->chromaticAberationAtMax = 0.3f;
    manager->fogColorAtMax = Color(0.5f, 0.5f, 0.5f, 1);
    manager->fogDensityAtMax = 0.06f;
    go->SetActive(true);
    return cam;
}

TEST(ShipDamageWindow, FullDamageReddensTheCornersThickensTheFogAndShowsTheCracksAndTheBoardDrawsItsBars) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    // Declared before the environment and the cluster, so it is destroyed last and still covers
    // their teardown.
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);
    gl::GlRenderer* renderer = nullptr;
    // Building the cluster fills in `renderer`; if it is still null afterwards there is no window
    // to read from.
    testkit::GameCluster c(1, window_test::CapturingWindow(renderer, why));
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;

    Camera* cam = c.In(0, [] { return ShipDamageScene(); });
    c.Step(3);
    // The renderer reuses its frame: each picture is copied out.
    auto picture = [&](const char* name) {
        auto frame = c.In(0, [&] { return renderer->lastFrame(); });
        EXPECT_TRUE(frame);
        // A missing frame gives an empty picture, which the assertion after the second picture
        // catches before a pixel is read.
        if (!frame) return ShipDamagePicture{};
        window_test::KeepFrame(*frame, name);
        return ShipDamagePicture{frame->width, frame->GetPixels32()};
    };
    const ShipDamagePicture before = picture("Ship undamaged");

    auto* manager = c.In(0, [] { return FindObjectOfType<Orvane::Ship::ShipDamageVisualManager>(); });
    auto* bars = c.In(0, [] { return FindObjectOfType<Orvane::Ship::ShipStatusBoardVisuals>(); });
    // The point at `share` of a bar's full height, in pixels.
    auto barPoint = [&](ui::RectTransform* bar, float share) {
        return c.In(0, [&] {
            const Vector3 scale = bar->transform()->localScale();
            // Measured at full scale, because the corners follow the current fill: at scale 0.75 a
            // share of 0.65 would land at 0.49 of the full height. The old scale returns within
            // the same call, before another step can draw the change.
            bar->transform()->SetLocalScale(Vector3(1, 1, 1));
            const auto corners = bar->GetWorldCorners();
            bar->transform()->SetLocalScale(scale);
            // Corners from the bottom left, clockwise.
            return cam->WorldToScreenPoint((corners[0] + corners[3]) * 0.5f + (corners[1] - corners[0]) * share);
        });
    };
    c.In(0, [&] { bars->ShowBars(0.25f, 0.5); });
    // A short blend, to spare the frames of a window test.
    c.In(0, [&] {
        manager->transitionTime = 0.5f;
        manager->StartCoroutine(manager->SmoothUpdateDamage(1));
    });
    // Waits for the blend's end value, not a fixed time, and gives up after 300 steps. The steps
    // that follow let a frame with the final values be drawn.
    ASSERT_TRUE(c.StepUntil(
        [&] { return c.In(0, [] { return std::abs(Shader::GetGlobalFloat("_CrackDamage") - 0.7f) < 1e-4f; }); }, 300));
    c.Step(3);
    const ShipDamagePicture after = picture("Ship damaged");
    ASSERT_FALSE(before.pixels.empty() || after.pixels.empty());

    // The board: a quarter of the hull left fills the damage bar to three quarters, half the way the other to half.
    const struct {
        ui::RectTransform* bar;
        float share;
        bool filled;
        const char* what;
    } barPoints[] = {{bars->damageMask.Get(), 0.65f, true, "damage bar at 65%"},
                     {bars->damageMask.Get(), 0.85f, false, "damage bar at 85%"},
                     {bars->distanceMask.Get(), 0.35f, true, "travel bar at 35%"},
                     {bars->distanceMask.Get(), 0.65f, false, "travel bar at 65%"}};
    // Each bar is sampled on both sides of its expected top: 0.65 and 0.85 around 0.75, 0.35 and
    // 0.65 around 0.5.
    for (const auto& b : barPoints) {
        const Vector3 at = barPoint(b.bar, b.share);
        const Color32 was = before.At(int(at.x), int(at.y)), is = after.At(int(at.x), int(at.y));
        const bool damageBar = b.bar == bars->damageMask.Get();
        // The mid-grey background, about 128 per channel, passes neither colour test.
        auto lit = [&](Color32 p) { return damageBar ? p.r > 200 && p.g < 60 : p.g > 200 && p.b > 200 && p.r < 60; };
        EXPECT_FALSE(lit(was)) << b.what << ": empty before the board sets it";
        EXPECT_EQ(lit(is), b.filled) << b.what;
    }

    const Color32 cornerBefore = before.At(2, 2), cornerAfter = after.At(2, 2);
    // Compares red with blue, not brightness, since the black vignette may darken the corner but
    // must not tint it.
    EXPECT_LT(std::abs(cornerBefore.r - cornerBefore.b), 8) << "a grey corner undamaged";
    EXPECT_GT(cornerAfter.r, cornerAfter.b + 30) << "the vignette turns the corner red";

    // By the exponential squared formula, at 25.5 units density 0.01 leaves about 94% of the
    // wall's white and 0.06 about 10%, hence the two limits.
    const Vector3 wall = c.In(0, [&] { return cam->WorldToScreenPoint(Vector3(-6, 0, 19.5f)); });
    const Color32 wallBefore = before.At(int(wall.x), int(wall.y)), wallAfter = after.At(int(wall.x), int(wall.y));
    EXPECT_GT(wallBefore.g, 225) << "the far wall stands clear of the thin fog";
    EXPECT_LT(wallAfter.g, 170) << "thick fog greys it";

    // Crack lines: much darker than most of the panel (the background through it).
    const Vector3 lo = c.In(0, [&] { return cam->WorldToScreenPoint(Vector3(0.5f, -1, 0)); });
    const Vector3 hi = c.In(0, [&] { return cam->WorldToScreenPoint(Vector3(2.5f, 1, 0)); });
    auto darkPixels = [&](const ShipDamagePicture& p) {
        std::vector<int> sums;
        for (int y = int(lo.y); y < int(hi.y); ++y)
            for (int x = int(lo.x); x < int(hi.x); ++x) {
                const Color32 px = p.At(x, y);
                sums.push_back(px.r + px.g + px.b);
            }
        std::vector<int> sorted = sums;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        // The median stands for the panel's ground as long as cracks cover less than half of it.
        // Each picture is judged against its own median, so an overall change in brightness does
        // not count as cracks: a ground sum of 384 makes pixels below 230 dark.
        const int ground = sorted[sorted.size() / 2];
        return int(std::count_if(sums.begin(), sums.end(), [ground](int v) { return v < ground * 6 / 10; }));
    };
    const int area = int(hi.x - lo.x) * int(hi.y - lo.y);
    EXPECT_EQ(darkPixels(before), 0) << "no cracks undamaged";
    // More than a fiftieth of the rectangle must be dark: over 200 pixels for an area of 10000.
    EXPECT_GT(darkPixels(after), area / 50) << "cracks across the panel, of " << area << " pixels";
}

} // namespace

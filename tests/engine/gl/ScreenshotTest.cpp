// Small scenes drawn into a window on a virtual X display with Mesa's software renderer,
// compared with reference images (tests/engine/gl/reference) within a tolerance,
// and checked at a few pixels whose colour the scene fixes. Set ORVANE_UPDATE_REFERENCES=1
// to write the references anew from what is drawn.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/effects/ParticleSystemRenderer.h"
#include "engine/gl/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UITypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProperties.h"
#include "engine/render/Texture.h"
#include "tests/support/GltfWriter.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// Set when building with the address sanitizer and its leak interface is at hand; the code that
// switches leak checking off and on again is compiled under it.
#define ORVANE_LSAN 1
#endif

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace engine;
using namespace engine::render;

// The window size the references were drawn at. Most probes below are offsets from its middle, and
// rows count from the bottom, as the frame stores them.
constexpr int kWidth = 160, kHeight = 120;

// Shares one virtual display between the tests of the suite and gives each test its own window and
// renderer. A test builds a scene, calls Draw, then probes single pixels and, for some scenes,
// compares the whole frame with a stored image. Where no display, window or OpenGL is to be had,
// tests are skipped instead of failing.
class ScreenshotTest : public testkit::WorldFixture {
protected:
    static void SetUpTestSuite() {
        display_ = new testkit::VirtualDisplay();
        // Larger than the usual window, so the tests that ask for 240 x 100 still fit. When the
        // start fails, the pointer goes back to null and the reason stays in displayError_, which
        // SetUp puts into its skip message.
        if (!display_->Start(displayError_, 320, 240)) {
            delete display_;
            display_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        // Also runs when the display never started; deleting null does nothing.
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (!display_) GTEST_SKIP() << "No virtual display for drawing tests: " << displayError_;
#ifdef ORVANE_LSAN
        // The X and GL drivers keep allocations the leak checker cannot follow into them.
        __lsan_disable();
        // Remembered because the skip above leaves before checking was switched off, and TearDown
        // runs even for a skipped test. The two calls have to be paired.
        lsanDisabled_ = true;
#endif
        // Needs the running display, which is certain only past the skip; hence the optional
        // member that is filled here instead of a plain one.
        env_.emplace(*display_);
        platform::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        // Keeps the window at exactly the size the probes and references assume.
        options.resizable = false;
        options.openGL = true;
        std::string why;
        auto* system = platform::WindowSystem::Install(world, options, why);
        if (!system) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
        // Builds on the window system installed just before and can fail on its own, so it has its
        // own reason to report.
        renderer = gl::GlRenderer::Install(*system, why);
        if (!renderer) GTEST_SKIP() << "No OpenGL 3.3 drawing on the virtual display: " << why;
        // Draw and the tests read the picture back through lastFrame, so capturing is on before
        // the first frame runs.
        renderer->SetCaptureFrames(true);
        // The references are drawn with one sample at full size.
        auto plain = std::make_shared<RenderPipelineAsset>();
        // A test that wants more samples or another render scale sets a pipeline of its own over
        // this one.
        QualitySettings::SetRenderPipeline(plain);
    }

    void TearDown() override {
        // Runs first, while leak checking is still off, so whatever the window and drivers do on
        // the way down is covered as well.
        WorldFixture::TearDown();
#ifdef ORVANE_LSAN
        if (lsanDisabled_) __lsan_enable();
#endif
    }

    // Runs three frames and hands back the last one. The renderer reuses one texture for its
    // captured frames, so a test must read what it needs from a frame before it draws again; tests
    // that compare two pictures copy pixels or counts first.
    std::shared_ptr<Texture2D> Draw() {
        Frames(3);
        auto frame = renderer->lastFrame();
        EXPECT_TRUE(frame);
        // Returns null on a wrong size so that the caller's assertion stops the test before pixels
        // are read at positions that may not exist. The failures here do not stop the test
        // themselves, since a function that returns a value cannot use the fatal assertions.
        if (frame && (frame->width != kWidth || frame->height != kHeight)) {
            ADD_FAILURE() << "drew " << frame->width << " x " << frame->height;
            return nullptr;
        }
        return frame;
    }

    // Pixels differing by more than a few steps in any channel count; a few such pixels
    // (edges rasterised differently) are allowed.
    static void ExpectMatchesReference(const Texture2D& frame, const std::string& name) {
        const std::string path = std::string(ORVANE_GL_REFERENCE_DIR) + "/" + name + ".png";
        const char* update = std::getenv("ORVANE_UPDATE_REFERENCES");
        std::string error;
        auto reference = LoadPngFile(path, error);
        // A missing reference is written from this run and the test still fails, so a new picture
        // cannot pass before someone has looked at it; the next run compares against it. With the
        // variable set to 1, an existing reference is overwritten and the test goes on without
        // comparing.
        if (!reference || (update && std::string(update) == "1")) {
            const auto png = frame.EncodeToPNG();
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            if (!reference) FAIL() << "No reference image " << path << " (" << error << "); written from this run: look at it";
            return;
        }
        // Fatal, because the loop below uses one index for both pixel arrays.
        ASSERT_EQ(reference->width, frame.width);
        ASSERT_EQ(reference->height, frame.height);
        const auto a = frame.GetPixels32(), b = reference->GetPixels32();
        int differing = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // Takes the largest difference among red, green and blue; alpha is not compared. The
            // channels widen to int before subtracting, so a negative difference is no trouble.
            const int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
            if (d > 24) ++differing;
        }
        // One pixel in 200 may differ: 96 of the 19200 in a 160 x 120 frame.
        EXPECT_LE(differing, int(a.size() / 200)) << differing << " pixels differ from " << path;
    }

    // Counts x from the left and y from the bottom. Each channel has its own tolerance check and
    // alpha is left out; `what` names the thing probed in a failure.
    static void ExpectPixel(const Texture2D& frame, int x, int y, Color32 expected, int tolerance, const char* what) {
        const Color32 p = frame.GetPixel32(x, y);
        EXPECT_NEAR(p.r, expected.r, tolerance) << what;
        EXPECT_NEAR(p.g, expected.g, tolerance) << what;
        EXPECT_NEAR(p.b, expected.b, tolerance) << what;
    }

    // Not deleted here: Install hands out a plain pointer and the fixture just uses it. It stays
    // null in a skipped test.
    gl::GlRenderer* renderer = nullptr;
    bool lsanDisabled_ = false;
    std::optional<testkit::DisplayEnvironment> env_;
    // Static, so that starting the X server is paid for once per suite. Null means that it did not
    // start.
    static testkit::VirtualDisplay* display_;
    static std::string displayError_;
};

testkit::VirtualDisplay* ScreenshotTest::display_ = nullptr;
std::string ScreenshotTest::displayError_;

// Makes a material from shader, colour and queue. The default queue is for opaque surfaces;
// callers pass 3000 for blended ones, so these draw after the opaque world they blend over.
std::shared_ptr<Material> Paint(const char* shader, Color colour, int queue = 2000) {
    auto m = std::make_shared<Material>(shader);
    m->renderQueue = queue;
    m->SetColor(colour);
    return m;
}

// Five units back from the origin, looking at it over a solid background.
Camera* ViewCamera(Color background) {
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition(Vector3(0, 0, -5));
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

// Puts a primitive into the scene as an object with mesh filter and renderer. The mesh is the
// shared one of its type, which lets several shapes be drawn in one call; a test that changes
// vertex data must make its own mesh instead.
GameObject* Shape(const char* name, PrimitiveType type, Vector3 at, std::shared_ptr<Material> material, int layer = 0) {
    auto* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(type);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

TEST_F(ScreenshotTest, WorldShowsMeshesByMaterialAndLayerOverTheCameraBackground) {
    auto* cam = ViewCamera(Color(0.1f, 0.2f, 0.3f, 1));
    // Every layer except number 9, the one the hidden cube is put on.
    cam->cullingMask = ~(1 << 9);
    Shape("Cube", PrimitiveType::Cube, Vector3(0, 0, 0), Paint("Unlit/Color", Color(1, 0, 0, 1)));
    Shape("Ball", PrimitiveType::Sphere, Vector3(-2.2f, 0, 0), Paint("Standard", Color(1, 1, 1, 1)));
    // Half-transparent blue in front of the background on the right.
    Shape("Glass", PrimitiveType::Cube, Vector3(2.2f, 0, 0), Paint("Unlit/Transparent", Color(0, 0, 1, 0.5f), 3000));
    // On a layer the camera leaves out: never drawn, though it covers the cube.
    Shape("Hidden", PrimitiveType::Cube, Vector3(0, 0, -1), Paint("Unlit/Color", Color(0, 1, 0, 1)), 9);
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    // Level and below the shapes, so that its probe meets neither a cube nor the ball.
    line->SetPositions({Vector3(-3, -1.6f, 0), Vector3(3, -1.6f, 0)});
    line->widthMultiplier = 0.2f;
    line->colorGradient.SetKeys({GradientColorKey(Color(1, 1, 0, 1), 0), GradientColorKey(Color(1, 1, 0, 1), 1)},
                                {GradientAlphaKey(1, 0), GradientAlphaKey(1, 1)});

    auto frame = Draw();
    ASSERT_TRUE(frame);
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(255, 0, 0, 255), 2, "the unlit cube in the middle");
    // The background in bytes: 0.1, 0.2 and 0.3 of 255, rounded to 26, 51 and 77. The corner is
    // far from any shape.
    ExpectPixel(*frame, 2, kHeight - 3, Color32(26, 51, 77, 255), 2, "the background in a corner");
    // Blue at half alpha over the background.
    const Color32 glass = frame->GetPixel32(kWidth / 2 + 45, kHeight / 2);
    // Half of the background's 0.1 red is 13 of 255. Blue is half of 0.3 plus half of 1, so 0.65
    // or 166.
    EXPECT_NEAR(glass.r, 13, 3);
    EXPECT_NEAR(glass.b, 166, 4);
    // The lit ball: brighter towards the light than the ambient-only side.
    const Color32 ball = frame->GetPixel32(kWidth / 2 - 45, kHeight / 2);
    const Color32 ballShade = frame->GetPixel32(kWidth / 2 - 45, kHeight / 2 - 20);
    EXPECT_GT(ball.r, 60);
    EXPECT_GE(ball.r, ball.b); // the light is a little warm
    EXPECT_NE(ball.r, ballShade.r); // shaded, not flat
    // A unit at the origin's depth covers about 20.8 pixels, so the line at y = -1.6 appears 33
    // pixels below the middle. The same factor puts the ball and the glass cube at x = 2.2 about
    // 45 pixels to the sides.
    const Color32 lineAt = frame->GetPixel32(kWidth / 2, kHeight / 2 - 33);
    // Bounds instead of an exact yellow, as the line is thin and its pixels may be partly blended
    // at the edges.
    EXPECT_GT(lineAt.r, 200);
    EXPECT_GT(lineAt.g, 200);
    EXPECT_LT(lineAt.b, 60);
    ExpectMatchesReference(*frame, "world");
    // The cube, the ball, the glass cube and the line.
    EXPECT_GE(renderer->stats().renderers, 4);
}

TEST_F(ScreenshotTest, TheSkyDrawsBehindTheWorldAsAGradientOrAnImageTurnedByItsMaterial) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    // Replaces the solid clear that ViewCamera sets, so uncovered pixels come from the sky
    // material.
    cam->clearFlags = CameraClearFlags::Skybox;
    Shape("Cube", PrimitiveType::Cube, Vector3(0, 0, 0), Paint("Unlit/Color", Color(1, 1, 0, 1)));
    // An opaque surface that leaves the depth alone still shows over the sky.
    auto noDepth = Paint("Unlit/Color", Color(1, 0, 1, 1));
    noDepth->SetFloat("_ZWrite", 0);
    // At half size its near face lies at z = -0.25, the depth used when its middle is probed later
    // on.
    Shape("NoDepth", PrimitiveType::Cube, Vector3(-2, 0, 0), noDepth)->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    // And one that writes depth alone hides nothing of it.
    auto depthOnly = Paint("Unlit/Color", Color(1, 1, 1, 1), 1990);
    // With the colour mask at 0 nothing of its white may appear. The queue of 1990 puts its depth
    // down ahead of the shapes at 2000.
    depthOnly->SetFloat("_ColorMask", 0);
    Shape("DepthOnly", PrimitiveType::Cube, Vector3(2, 0, 0), depthOnly)->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    auto procedural = std::make_shared<Material>("Skybox/Procedural");
    procedural->SetColor("_SkyTint", Color(0, 0, 1, 1));
    procedural->SetColor("_HorizonColor", Color(0, 1, 0, 1));
    procedural->SetColor("_GroundColor", Color(1, 0, 0, 1));
    RenderSettings::SetSkybox(procedural);
    auto frame = Draw();
    ASSERT_TRUE(frame);
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(255, 255, 0, 255), 2, "the world in front of the sky");
    // Gives pixels counted from the bottom left, as the frame is stored, so the result can be cast
    // to int and used for a probe directly.
    const Vector3 noDepthAt = cam->WorldToScreenPoint(Vector3(-2, 0, -0.25f));
    ExpectPixel(*frame, int(noDepthAt.x), int(noDepthAt.y), Color32(255, 0, 255, 255), 2, "a surface writing no depth");
    const Vector3 depthOnlyAt = cam->WorldToScreenPoint(Vector3(2, 0, -0.25f));
    const Color32 behindDepthOnly = frame->GetPixel32(int(depthOnlyAt.x), int(depthOnlyAt.y));
    // A lower bound and no exact green, because the sky is a gradient there and mixes in its
    // neighbours' colours.
    EXPECT_GT(int(behindDepthOnly.g), 100) << "the sky's horizon behind a surface writing depth alone";
    // Level view: the horizon across the middle, the sky's top above it, the ground below.
    auto dominant = [&](int y) {
        // Column 8 is left of all three cubes, so these pixels show nothing but sky. The strongest
        // channel is enough to name the band, whatever the blending between bands.
        const Color32 p = frame->GetPixel32(8, y);
        return p.r > p.g && p.r > p.b ? 'r' : p.g > p.b ? 'g' : 'b';
    };
    const char top = dominant(kHeight - 3), middle = dominant(kHeight / 2), bottom = dominant(2);
    EXPECT_EQ(middle, 'g') << "the horizon";
    EXPECT_TRUE((top == 'b' && bottom == 'r') || (top == 'r' && bottom == 'b')) << top << " over " << bottom;

    // An image of four coloured quarters around the horizon, turned about up by `_Rotation`.
    auto image = std::make_shared<Texture2D>(4, 1);
    // Without filtering the four texels stay flat areas with hard borders, so a probe within one
    // finds its pure colour.
    image->filterMode = FilterMode::Point;
    image->SetPixels({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 1)});
    image->Apply();
    auto panoramic = std::make_shared<Material>("Skybox/Panoramic");
    panoramic->SetMainTexture(image);
    panoramic->SetFloat("_Rotation", 45);
    RenderSettings::SetSkybox(panoramic);
    frame = Draw();
    ASSERT_TRUE(frame);
    // Ten rows below the top edge is well above the yellow cube in the middle of the view.
    ExpectPixel(*frame, kWidth / 2, kHeight - 10, Color32(0, 255, 0, 255), 3, "the second quarter ahead");
    // Each of the four texels covers 90 degrees. Turning 180 degrees further moves two texels on,
    // from the second to the fourth, and lands on the middle of one again instead of on a border.
    panoramic->SetFloat("_Rotation", 225);
    frame = Draw();
    ASSERT_TRUE(frame);
    ExpectPixel(*frame, kWidth / 2, kHeight - 10, Color32(255, 255, 255, 255), 3, "turned half round: the fourth");
    // Takes the sky away from the settings again, as it was set there and not on an object of this
    // scene.
    RenderSettings::SetSkybox(nullptr);
}

TEST_F(ScreenshotTest, OverlayCanvasDrawsImagesFillsMasksGroupsAndText) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    // Neither a render mode nor a camera is set up here, so the canvas draws over an empty black
    // frame; the probes outside the images rely on that black.
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    // Places an image by its centre, measured from the middle of its parent, with one canvas unit
    // to a pixel. A null parent stands for the canvas itself.
    auto box = [&](const char* name, Vector2 centre, Vector2 size, ui::RectTransform* parent, Color colour) {
        auto* rt = ui::RectTransform::Create(name, parent ? parent : canvasRect);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        auto* image = rt->gameObject()->AddComponent<ui::Image>();
        image->SetColor(colour);
        return image;
    };
    // A 40 x 40 mask in the middle; its red child is twice as large and shows only inside.
    auto* mask = box("Mask", Vector2(0, 0), Vector2(40, 40), nullptr, Color(0, 0, 1, 1));
    // The mask's own blue must not show, so only its shape counts: blue at the middle would mean
    // that the graphic was drawn over or instead of the child.
    mask->gameObject()->AddComponent<ui::Mask>()->showMaskGraphic = false;
    // Reaches 40 pixels from the middle while the mask reaches 20. The probe at 30 is therefore
    // inside the child but outside the mask.
    box("Inside", Vector2(0, 0), Vector2(80, 80), mask->rectTransform(), Color(1, 0, 0, 1));
    // A radial half from the bottom, clockwise: the left half.
    auto* fill = box("Fill", Vector2(55, 0), Vector2(30, 30), nullptr, Color(0, 1, 0, 1));
    fill->type = ui::Image::Type::Filled;
    fill->fillMethod = ui::Image::FillMethod::Radial360;
    // The image spans 40 to 70 right of the middle and is filled up to 55, so the probe at 48 is
    // green and the one at 62 black.
    fill->SetFillAmount(0.5f);
    // Yellow at half the group's alpha.
    auto* faded = box("Faded", Vector2(-55, -40), Vector2(30, 20), nullptr, Color(1, 1, 0, 1));
    // The image keeps its full alpha; the half comes from the group. Over black it leaves 128 of
    // 255 in red and green.
    faded->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    auto* textRect = ui::RectTransform::Create("Label", canvasRect);
    textRect->SetSizeDelta(Vector2(100, 30));
    textRect->SetAnchoredPosition(Vector2(-20, 40));
    auto* text = textRect->gameObject()->AddComponent<ui::Text>();
    text->SetFontSize(22);
    // The tag colours one word and must not be drawn as text itself; the letters before it keep
    // the default colour.
    text->SetText("Hi <color=#00FF00>go</color>");

    auto frame = Draw();
    ASSERT_TRUE(frame);
    const int cx = kWidth / 2, cy = kHeight / 2;
    ExpectPixel(*frame, cx, cy, Color32(255, 0, 0, 255), 2, "the masked child inside its mask");
    ExpectPixel(*frame, cx + 30, cy + 30, Color32(0, 0, 0, 255), 2, "the masked child outside its mask");
    ExpectPixel(*frame, cx + 48, cy, Color32(0, 255, 0, 255), 2, "the filled half");
    ExpectPixel(*frame, cx + 62, cy - 5, Color32(0, 0, 0, 255), 2, "the empty half");
    ExpectPixel(*frame, cx - 55, cy - 40, Color32(128, 128, 0, 255), 3, "the image at half the group's alpha");
    int white = 0, green = 0;
    // The label's rect exactly: centred 20 left and 40 up, 100 wide and 30 high.
    for (int y = cy + 25; y < cy + 55; ++y)
        for (int x = cx - 70; x < cx + 30; ++x) {
            const Color32 p = frame->GetPixel32(x, y);
            // Counts clearly white and clearly green pixels instead of probing fixed spots, so
            // that small shifts in glyph shape or position do not matter; the blended edges of the
            // letters count as neither.
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            if (p.g > 200 && p.r < 60) ++green;
        }
    EXPECT_GT(white, 20) << "the white letters";
    EXPECT_GT(green, 20) << "the letters in the colour tag's green";
    ExpectMatchesReference(*frame, "overlay");
}

TEST_F(ScreenshotTest, SpritesAndCameraAndWorldCanvasesDrawWhereTheCameraSeesThem) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));

    auto texture = std::make_shared<Texture2D>(4, 4);
    // One flat colour in all 16 texels, so the probe does not depend on filtering.
    texture->SetPixels32(std::vector<Color32>(16, Color32(0, 255, 255, 255)));
    texture->Apply();
    auto* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    // Four pixels at 4 pixels per unit make the sprite one unit across, with its pivot in the
    // middle.
    sprite->sprite = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 4); // one unit across
    sprite->transform()->SetPosition(Vector3(-2, 0, 0));

    // A world canvas one unit across, its own graphic on it.
    auto* worldRect = ui::RectTransform::Create("WorldCanvas");
    worldRect->gameObject()->AddComponent<ui::Canvas>()->SetRenderMode(ui::RenderMode::WorldSpace);
    worldRect->SetSizeDelta(Vector2(100, 100));
    worldRect->transform()->SetPosition(Vector3(2, 0, 0));
    // 100 canvas units at a scale of 0.01 make one world unit, the same size as the sprite on the
    // other side.
    worldRect->transform()->SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    worldRect->gameObject()->AddComponent<ui::Image>()->SetColor(Color(1, 1, 0, 1));

    // A camera canvas: canvas units are the camera's pixels, in front of the world.
    auto* cameraRect = ui::RectTransform::Create("CameraCanvas");
    auto* cameraCanvas = cameraRect->gameObject()->AddComponent<ui::Canvas>();
    cameraCanvas->SetRenderMode(ui::RenderMode::ScreenSpaceCamera);
    cameraCanvas->SetWorldCamera(cam);
    // Nearer to the eye than the sprite and the world canvas, which are 5 units away along the
    // view.
    cameraCanvas->SetPlaneDistance(2);
    auto* badge = ui::RectTransform::Create("Badge", cameraRect);
    badge->SetSizeDelta(Vector2(16, 16));
    // 40 units up have to come out as 40 pixels, which the probe above the middle checks.
    badge->SetAnchoredPosition(Vector2(0, 40));
    badge->gameObject()->AddComponent<ui::Image>()->SetColor(Color(1, 0, 1, 1));

    auto frame = Draw();
    ASSERT_TRUE(frame);
    // The world objects are probed where the camera says they are, the camera canvas at fixed
    // pixel offsets, since that one is laid out in screen pixels.
    const Vector3 spriteAt = cam->WorldToScreenPoint(Vector3(-2, 0, 0));
    const Vector3 worldCanvasAt = cam->WorldToScreenPoint(Vector3(2, 0, 0));
    ExpectPixel(*frame, int(spriteAt.x), int(spriteAt.y), Color32(0, 255, 255, 255), 2, "the sprite");
    ExpectPixel(*frame, int(worldCanvasAt.x), int(worldCanvasAt.y), Color32(255, 255, 0, 255), 2, "the world canvas");
    ExpectPixel(*frame, kWidth / 2, kHeight / 2 + 40, Color32(255, 0, 255, 255), 2, "the camera canvas's image");
    // Shows that neither canvas fills the picture: both draw their own images and leave the rest
    // black.
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(0, 0, 0, 255), 2, "the background between them");
}

TEST_F(ScreenshotTest, RenderersSharingAMeshAndLookDrawInOneCallEachInItsOwnColour) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    auto red = Paint("Unlit/Color", Color(1, 0, 0, 1));
    auto blue = Paint("Unlit/Color", Color(0, 0, 1, 1));
    Shape("Left", PrimitiveType::Cube, Vector3(-2, 0, 0), red);
    Shape("Middle", PrimitiveType::Cube, Vector3(0, 0, 0), blue);
    // Overrides the colour for one renderer while its material stays the red one shared with the
    // left cube, which must keep its red.
    MaterialPropertyBlock green;
    green.SetColor("_Color", Color(0, 1, 0, 1));
    Shape("Right", PrimitiveType::Cube, Vector3(2, 0, 0), red)->GetComponent<MeshRenderer>()->SetPropertyBlock(green);
    // Has the cubes' material but another mesh, so it cannot join their call.
    Shape("Ball", PrimitiveType::Sphere, Vector3(0, 1.6f, 0), red);
    // Behind the camera: never drawn.
    Shape("Behind", PrimitiveType::Cube, Vector3(0, 0, -12), red);

    auto frame = Draw();
    ASSERT_TRUE(frame);
    // The three cubes use two materials and one property block. Sharing a call therefore requires
    // the colour to be passed for each cube and not once for the call; the probes below show that
    // none took its neighbour's colour.
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "three cubes in one call, the ball in another";
    // Five shapes were made; the fifth is at z = -12, behind the eye at -5.
    EXPECT_EQ(renderer->stats().renderers, 4) << "the cube behind the camera is left out";
    const struct {
        Vector3 at;
        Color32 colour;
        const char* what;
    } expected[] = {
        {Vector3(-2, 0, -0.5f), Color32(255, 0, 0, 255), "the red cube"},
        {Vector3(0, 0, -0.5f), Color32(0, 0, 255, 255), "the cube in the other material's colour"},
        {Vector3(2, 0, -0.5f), Color32(0, 255, 0, 255), "the cube with its property block's colour"},
        {Vector3(0, 1.6f, -0.5f), Color32(255, 0, 0, 255), "the ball"},
    };
    for (const auto& e : expected) {
        // The points lie on the near faces, half a unit in front of the centres, so perspective
        // does not shift the probe off the shape.
        const Vector3 p = cam->WorldToScreenPoint(e.at);
        ExpectPixel(*frame, int(p.x), int(p.y), e.colour, 2, e.what);
    }
}

TEST_F(ScreenshotTest, BlendedRenderersShareACallOnlyWhereTheyFollowEachOtherFromBackToFront) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    auto glass = Paint("Unlit/Transparent", Color(0, 0, 1, 0.5f), 3000);
    auto tint = Paint("Unlit/Transparent", Color(1, 0, 0, 0.5f), 3000);
    // From the back: a glass cube, a red ball, a glass cube. The two cubes share a mesh and
    // material but the ball between them keeps them apart.
    Shape("Far", PrimitiveType::Cube, Vector3(-0.3f, 0, 3), glass);
    // At z = 1.5, between the cubes at 3 and 0, so that sorting from back to front has to put it
    // between them.
    Shape("Between", PrimitiveType::Sphere, Vector3(0, 0, 1.5f), tint);
    Shape("Near", PrimitiveType::Cube, Vector3(0.3f, 0, 0), glass);
    auto frame = Draw();
    ASSERT_TRUE(frame);
    // Joining the two cubes would save a call but draw one of them on the wrong side of the ball.
    EXPECT_EQ(renderer->stats().drawCalls, 3);
    // The near cube blends over the ball over the far cube: blue over red over blue.
    const Vector3 p = cam->WorldToScreenPoint(Vector3(0, 0, -0.5f));
    const Color32 c = frame->GetPixel32(int(p.x), int(p.y));
    // Worked from the back over black with half alpha each: blue 0.5; then red 0.5 and blue 0.25;
    // then red 0.25 and blue 0.625. That makes 64 and 159 of 255, and another order would give
    // other numbers.
    EXPECT_NEAR(c.r, 64, 4);
    EXPECT_NEAR(c.b, 159, 4);

    // Without the ball the cubes are neighbours in the order, and nothing is left that would have
    // to draw between them.
    Object::DestroyImmediate(GameObject::Find("Between"));
    // The returned picture is not needed; the frames are run for the new counts.
    Draw();
    EXPECT_EQ(renderer->stats().drawCalls, 1) << "neighbours in the order share one call";
}

TEST_F(ScreenshotTest, UiQuadsAndTextOfTheGlyphAtlasDrawAsOneBatchAndATextureBreaksIt) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    // An image without a sprite, the plain quad that has to fit into a batch with text.
    auto box = [&](Vector2 centre, Color colour) {
        auto* rt = ui::RectTransform::Create("Box", canvasRect);
        rt->SetSizeDelta(Vector2(20, 20));
        rt->SetAnchoredPosition(centre);
        auto* image = rt->gameObject()->AddComponent<ui::Image>();
        image->SetColor(colour);
        return image;
    };
    auto label = [&](Vector2 centre, const char* text) {
        auto* rt = ui::RectTransform::Create("Label", canvasRect);
        rt->SetSizeDelta(Vector2(60, 20));
        rt->SetAnchoredPosition(centre);
        auto* t = rt->gameObject()->AddComponent<ui::Text>();
        t->SetFontSize(16);
        t->SetText(text);
    };
    box(Vector2(-50, 30), Color(1, 0, 0, 1));
    label(Vector2(0, 30), "one");
    box(Vector2(50, 30), Color(0, 1, 0, 1));
    label(Vector2(0, -30), "two");
    // Kept, as it is moved in the order later on.
    auto* last = box(Vector2(-50, -30), Color(0, 0, 1, 0.5f));

    auto frame = Draw();
    ASSERT_TRUE(frame);
    // Five graphics alternate between quad and text, so a change of texture between the two kinds
    // would already show here as more calls.
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_EQ(renderer->stats().uiDrawCalls, 1) << "the canvas's call counts as the UI's";
    const int cx = kWidth / 2, cy = kHeight / 2;
    ExpectPixel(*frame, cx - 50, cy + 30, Color32(255, 0, 0, 255), 2, "a plain quad in the text's batch");
    ExpectPixel(*frame, cx + 50, cy + 30, Color32(0, 255, 0, 255), 2, "another");
    // Half of full blue over black is 128.
    ExpectPixel(*frame, cx - 50, cy - 30, Color32(0, 0, 128, 255), 3, "a half-transparent one");

    // An image with a texture of its own between them draws in its own batch.
    auto texture = std::make_shared<Texture2D>(2, 2);
    texture->SetPixels32(std::vector<Color32>(4, Color32(255, 255, 0, 255)));
    texture->Apply();
    box(Vector2(50, -30), Color(1, 1, 1, 1))->SetSprite(Sprite::Create(texture, Rect(0, 0, 2, 2), Vector2(0.5f, 0.5f), 1));
    // The new box was added as the last child. Moving this one behind it puts the textured image
    // in the middle, so the batch before it, the image itself and the quad after it need three
    // calls; at the end it would have been two.
    last->transform()->SetAsLastSibling();
    frame = Draw();
    ASSERT_TRUE(frame);
    EXPECT_EQ(renderer->stats().drawCalls, 3);
    ExpectPixel(*frame, cx + 50, cy - 30, Color32(255, 255, 0, 255), 2, "the textured image");
}

// A screen of text in many sizes, more than one atlas page holds, and a label that swells
// smoothly: every frame draws from the glyphs packed before, and the atlas never starts over.
TEST_F(ScreenshotTest, TextInManySizesStaysPackedInTheGlyphAtlasFromFrameToFrame) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    std::string glyphs;
    // The printable characters from '!' to '~', 94 of them, so each size asks for 94 different
    // glyphs.
    for (char c = '!'; c <= '~'; ++c) glyphs += c;
    // Splits the characters into two lines of 47, which keeps the label's width down.
    glyphs.insert(glyphs.size() / 2, "\n");
    auto label = [&](const std::string& text, int size, Vector2 at) {
        auto* rt = ui::RectTransform::Create("Label", canvasRect);
        // The rect grows with the font: 60 sizes wide for 47 characters and 3 high for two lines,
        // so no size is wrapped or cut by its rect.
        rt->SetSizeDelta(Vector2(60.0f * float(size), 3.0f * float(size)));
        rt->SetAnchoredPosition(at);
        auto* t = rt->gameObject()->AddComponent<ui::Text>();
        t->SetFontSize(float(size));
        t->SetText(text);
        return rt;
    };
    // Off to the side, so the probe below is seen alone.
    for (int size = 12; size <= 96; size += 4) label(glyphs, size, Vector2(100000, 0));
    // Its font size stays at 24; only its scale will change, frame by frame.
    auto* swelling = label(glyphs, 24, Vector2(-100000, 0));
    // Drawn last, on whichever page its glyphs went.
    auto* probe = label("H", 40, Vector2(0, 0));
    probe->SetSizeDelta(Vector2(60, 60));
    probe->gameObject()->GetComponent<ui::Text>()->alignment = ui::TextAnchor::MiddleCenter;

    // A single frame, because the counts are those of the latest frame: a few frames later the
    // packing would no longer show in them.
    Frames(1);
    EXPECT_GT(renderer->stats().glyphUploads, 200) << "the first frame packs the screen's glyphs";
    ASSERT_TRUE(Draw());
    // Drops messages from the first packing, so that the check after the loop sees only what the
    // steady screen and the swelling label caused.
    log.Clear();
    for (int frame = 0; frame < 60; ++frame) {
        // Grows from 1 to just below 2 in 60 small steps. If each scale packed glyphs of its own,
        // the atlas would run full during this loop.
        const float scale = 1.0f + float(frame) / 60.0f;
        swelling->transform()->SetLocalScale(Vector3(scale, scale, 1));
        Frames(1);
    }
    // Runs three more frames with the scale at rest, so the counts read next belong to a screen on
    // which nothing changes.
    auto frame = Draw();
    ASSERT_TRUE(frame);
    // Looks for the message under both types, so a change of its severity would not hide it.
    for (LogType type : {LogType::Log, LogType::Warning})
        EXPECT_FALSE(log.Contains(type, "The glyph atlas was full")) << "the atlas started over on a steady screen";
    EXPECT_EQ(renderer->stats().glyphUploads, 0) << "a steady screen writes no glyph";
    EXPECT_EQ(renderer->stats().atlasPagesCleared, 0);
    int white = 0;
    // A 30 x 30 square around the middle, inside the probe's 60 x 60 rect. Each comparison adds 0
    // or 1 to the count.
    for (int y = kHeight / 2 - 15; y < kHeight / 2 + 15; ++y)
        for (int x = kWidth / 2 - 15; x < kWidth / 2 + 15; ++x) white += frame->GetPixel32(x, y).r > 200;
    EXPECT_GT(white, 40) << "the probe's letter shows from its page";
}

// A system holding the given particles still (no emission, no motion, long lives).
ParticleSystem* Particles(const char* name, Vector3 at, ParticleSystemSimulationSpace space,
                          std::shared_ptr<Material> material, const std::vector<std::pair<Vector3, Color>>& list) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* system = go->AddComponent<ParticleSystem>();
    // Keeps the system from adding particles of its own, so that it holds exactly the listed ones.
    system->emission.enabled = false;
    system->main.simulationSpace = space;
    std::vector<Particle> particles;
    for (const auto& [position, colour] : list) {
        Particle p;
        p.position = position;
        // A life of 100 is far longer than the few frames drawn, so no particle ends or fades
        // noticeably before the picture is taken.
        p.startLifetime = p.remainingLifetime = 100;
        p.startSize = p.size = 1;
        p.startColor = p.color = colour;
        particles.push_back(p);
    }
    // Comes after the simulation space is chosen, because the positions are meant in that space.
    system->SetParticles(particles);
    go->AddComponent<ParticleSystemRenderer>()->SetSharedMaterial(std::move(material));
    return system;
}

TEST_F(ScreenshotTest, ParticlesFaceTheCameraInTheirSpaceAndSkinnedMeshesDrawWithTheirMaterials) {
    auto* cam = ViewCamera(Color(0.1f, 0.2f, 0.3f, 1));
    // Local space: the particle at the origin shows where the object is. Material colour
    // times particle colour: yellow times (1, 0.5, 1) is orange.
    Particles("Sparks", Vector3(-2, 0, 0), ParticleSystemSimulationSpace::Local,
              Paint("Particles/Standard Unlit", Color(1, 1, 0, 1), 3000), {{Vector3(0, 0, 0), Color(1, 0.5f, 1, 1)}});
    // World space: where the particle is, wherever the object went; added onto the background.
    Particles("Glow", Vector3(0, -3, 0), ParticleSystemSimulationSpace::World,
              Paint("Particles/Additive", Color(1, 1, 1, 1), 3000), {{Vector3(0, 1.2f, 0), Color(0, 1, 0, 0.5f)}});
    // A skinned mesh whose mesh carries no weights draws at its renderer's transform.
    auto* skinned = GameObject::Create("Body")->AddComponent<SkinnedMeshRenderer>();
    skinned->transform()->SetPosition(Vector3(2, 0, 0));
    skinned->sharedMesh = Mesh::SharedPrimitive(PrimitiveType::Cube);
    skinned->SetSharedMaterial(Paint("Unlit/Color", Color(1, 0, 1, 1)));

    auto frame = Draw();
    ASSERT_TRUE(frame);
    const Vector3 sparks = cam->WorldToScreenPoint(Vector3(-2, 0, 0));
    // The object stands at y = -3 but its particle is given at y = 1.2 in world space. Adding the
    // object's position would draw it elsewhere and leave background here.
    const Vector3 glow = cam->WorldToScreenPoint(Vector3(0, 1.2f, 0));
    const Vector3 body = cam->WorldToScreenPoint(Vector3(2, 0, 0));
    // 255 times 1, 0.5 and 0: red full, green 128, no blue.
    ExpectPixel(*frame, int(sparks.x), int(sparks.y), Color32(255, 128, 0, 255), 3, "the local-space particle");
    // Additive: 0.2 + 0.5 green, the background's red and blue kept.
    ExpectPixel(*frame, int(glow.x), int(glow.y), Color32(26, 179, 77, 255), 3, "the world-space additive particle");
    ExpectPixel(*frame, int(body.x), int(body.y), Color32(255, 0, 255, 255), 2, "the skinned mesh");
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(26, 51, 77, 255), 2, "the background between them");
    // A particle one unit across covers about as much of the screen as a unit cube's face.
    const Vector3 edge = cam->WorldToScreenPoint(Vector3(-2.4f, 0, 0));
    // 0.4 from the centre is inside the half unit the quad reaches; the next probe at 0.7 is
    // outside. Together they pin its size between the two.
    ExpectPixel(*frame, int(edge.x), int(edge.y), Color32(255, 128, 0, 255), 3, "inside the particle's quad");
    const Vector3 outside = cam->WorldToScreenPoint(Vector3(-2.7f, 0, 0));
    ExpectPixel(*frame, int(outside.x), int(outside.y), Color32(26, 51, 77, 255), 2, "beyond the particle's quad");
}

TEST_F(ScreenshotTest, ATexturedModelFileDrawsUnmirroredWhenTurnedToTheCamera) {
    // A square facing the file's front (+Z) with a 2 x 2 image: red and blue on top, green
    // and yellow below, as a viewer in front of it sees them.
    testkit::GltfWriter w;
    // Four corners in the z = 0 plane from bottom left round to top left, two units across; the
    // three arrays after it follow the same order.
    const int position = w.Floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, "VEC3", 3);
    const int normal = w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    // Texture rows count from the top in glTF, so the bottom corners get v = 1 and the top ones v
    // = 0.
    const int uv = w.Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 2);
    const int indices = w.Indices(std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3});
    Texture2D image(2, 2);
    // Texture2D counts rows from the bottom, so row 1 is the upper one: red and blue on top, green
    // and yellow below.
    image.SetPixel(0, 1, Color::red);
    image.SetPixel(1, 1, Color::blue);
    image.SetPixel(0, 0, Color::green);
    image.SetPixel(1, 0, Color::yellow);
    const int texture = w.Texture(image.EncodeToPNG());
    w.doc["samplers"] = {{{"magFilter", 9728}}};
    // Links the texture to the sampler added just before, the first in its list.
    w.doc["textures"][size_t(texture)]["sampler"] = 0;
    w.Add("materials", {{"name", "Sign"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", texture}}}}}});
    w.Add("meshes", {{"name", "Sign"},
                     {"primitives", {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                      {"indices", indices}, {"material", 0}}}}});
    testkit::TempFolder content;
    // The folder must exist before the file can be written into it.
    std::filesystem::create_directories(content.path() / "models");
    const auto glb = w.Glb();
    std::ofstream(content / "models/Sign.glb", std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    // Made after the folder and so undone before it: the content root no longer points there when
    // the folder goes.
    testkit::ScopedContentRoot root(content.path().string());
    // The prefab holds render components, so their types are registered before the file is loaded.
    RegisterRenderTypes();

    ViewCamera(Color(0, 0, 0, 1));
    auto* prefab = AssetDatabase::LoadPrefab("models/Sign.glb");
    ASSERT_NE(prefab, nullptr);
    // Its front faces forward, away from the camera, until it is turned round.
    Instantiate(prefab)->transform()->SetRotation(Quaternion::Euler(0, 180, 0));

    auto frame = Draw();
    ASSERT_TRUE(frame);
    ExpectMatchesReference(*frame, "model");
    struct Quadrant {
        int dx, dy;
        bool r, g, b;
        const char* what;
    };
    // The square reaches one unit or about 20.8 pixels from the middle, so the probes at 20 are
    // close to its corners. Four different colours reveal a mirrored or upside-down picture, which
    // one colour could not.
    for (const Quadrant& q : {Quadrant{-20, 20, true, false, false, "red at the top left"},
                              Quadrant{20, 20, false, false, true, "blue at the top right"},
                              Quadrant{-20, -20, false, true, false, "green at the bottom left"},
                              Quadrant{20, -20, true, true, false, "yellow at the bottom right"}}) {
        const Color32 p = frame->GetPixel32(kWidth / 2 + q.dx, kHeight / 2 + q.dy);
        // Asks just whether each channel is lit, above 60, because the material is shaded and does
        // not reach the texture's full values.
        EXPECT_EQ(p.r > 60, q.r) << q.what << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
        EXPECT_EQ(p.g > 60, q.g) << q.what << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
        EXPECT_EQ(p.b > 60, q.b) << q.what << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
    ExpectPixel(*frame, 2, 2, Color32(0, 0, 0, 255), 2, "the background beside it");
}

TEST_F(ScreenshotTest, FollowsAResolutionRequestAndTheCanvasCoversTheNewSize) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    auto* cover = ui::RectTransform::Create("Cover", canvasRect);
    // Anchored to the two opposite corners, the image follows the canvas, and the size delta
    // becomes the difference from the canvas size instead of a size of its own.
    cover->SetAnchorMin(Vector2(0, 0));
    cover->SetAnchorMax(Vector2(1, 1));
    cover->SetSizeDelta(Vector2(-20, -20)); // 10 pixels in from every edge
    cover->gameObject()->AddComponent<ui::Image>()->SetColor(Color(1, 0, 1, 1));
    // Draws at the first size, so that the change below meets a window and a canvas already laid
    // out.
    ASSERT_TRUE(Draw());

    Screen::SetResolution(240, 100, FullScreenMode::Windowed);
    // Runs the frames by hand: Draw would report any size other than 160 x 120 as a failure.
    Frames(3);
    auto frame = renderer->lastFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, 240);
    ASSERT_EQ(frame->height, 100);
    // The size that game code sees has to follow the picture's.
    EXPECT_EQ(Screen::width(), 240);
    // The cover now ends at 230 and 90. The probe at 228, 88 is just inside and the next one at
    // 234, 95 in the margin; a canvas still laid out for 160 x 120 would fail here.
    ExpectPixel(*frame, 228, 88, Color32(255, 0, 255, 255), 2, "inside the cover near the new top right");
    ExpectPixel(*frame, 234, 95, Color32(0, 0, 0, 255), 2, "the margin at the new top right");
}

// A canvas from content, laid out for 320 x 240 and scaled to the window: what is anchored to
// a corner or an edge stays there at any window size and aspect.
TEST_F(ScreenshotTest, ContentCanvasKeepsCornersAndEdgesAtTwoWindowSizes) {
    testkit::TempFolder content;
    std::filesystem::create_directories(content.path() / "prefabs");
    std::ofstream(content / "prefabs/Corners.prefab.json") << R"({"type": "prefab", "root": {"name": "Corners",
      "components": [
        {"type": "engine::ui::RectTransform", "fields": {"sizeDelta": [320, 240]}},
        {"type": "engine::ui::Canvas"},
        {"type": "engine::ui::CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
          "referenceResolution": [320, 240], "matchWidthOrHeight": 0.5}}],
      "children": [
        {"name": "BottomLeft", "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [40, 30]}},
          {"type": "engine::ui::Image", "fields": {"color": [1, 0, 0, 1]}}]},
        {"name": "BottomRight", "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [40, 30]}},
          {"type": "engine::ui::Image", "fields": {"color": [0, 1, 0, 1]}}]},
        {"name": "TopLeft", "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [40, 30]}},
          {"type": "engine::ui::Image", "fields": {"color": [0, 0, 1, 1]}}]},
        {"name": "TopRight", "transform": {"localPosition": [-10, 0, 0]}, "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [30, 30]}},
          {"type": "engine::ui::Image", "fields": {"color": [1, 1, 0, 1]}}]},
        {"name": "BottomBand", "transform": {"localPosition": [0, 10, 0]}, "components": [
          {"type": "engine::ui::RectTransform", "fields": {"anchorMin": [0.25, 0], "anchorMax": [0.75, 0.3], "sizeDelta": [0, -40]}},
          {"type": "engine::ui::Image", "fields": {"color": [0, 1, 1, 1]}}]}]}})";
    // Paths such as the one loaded below are looked up from this root while it is in scope.
    testkit::ScopedContentRoot root(content.path().string());
    // The file names its components by type name, so they are registered before it is read.
    ui::RegisterUITypes();
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Corners.prefab.json");
    ASSERT_NE(prefab, nullptr);
    Instantiate(prefab);

    // Pixels counted from the bottom left, as the frame stores them.
    auto expectLayout = [&](const Texture2D& frame, const char* size) {
        SCOPED_TRACE(size);
        const int w = frame.width, h = frame.height;
        // A match of 0.5 takes the geometric mean of both ratios. 160 x 120 gives 0.5 and 0.5, so
        // 0.5; 240 x 100 gives 0.75 and 0.417, so about 0.559.
        const float scale = std::sqrt(float(w) / 320.0f * float(h) / 240.0f);
        // Turns canvas units into window pixels: 40 units are 20 pixels at the first size and 22
        // at the second.
        auto px = [&](float units) { return int(std::lround(units * scale)); };
        const Color32 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255),
            cyan(0, 255, 255, 255), black(0, 0, 0, 255);
        ExpectPixel(frame, 2, 2, red, 2, "bottom left corner");
        ExpectPixel(frame, w - 3, 2, green, 2, "bottom right corner");
        ExpectPixel(frame, 2, h - 3, blue, 2, "top left corner");
        // The local position in the file moves the image 10 units left of where its anchors put
        // it; the offset must survive the layout at both sizes.
        ExpectPixel(frame, w - 3 - px(10), h - 3, yellow, 2, "top right, ten units in");
        ExpectPixel(frame, w - 2, h - 3, black, 2, "the ten units beside the top right one");
        // Three pixels past the image's 40 units of width, which shows that it was scaled with the
        // window and not kept at 40 pixels.
        ExpectPixel(frame, px(40) + 3, 2, black, 2, "right of the bottom left one");
        ExpectPixel(frame, 2, px(30) + 3, black, 2, "above the bottom left one");
        // The band: the bottom 30 % less 20 units at each side, raised by 10.
        const int bandMid = px(0.15f * 240.0f * (float(h) / scale / 240.0f) + 10);
        // The canvas is h / scale units high, so the middle of its bottom 30 % is at 0.15 of that;
        // shrinking by 40 units leaves the middle where it is. At the first size that is 36 + 10 =
        // 46 units or 23 pixels.
        ExpectPixel(frame, w / 2, bandMid, cyan, 2, "the band over the bottom");
        ExpectPixel(frame, w / 2, h / 2, black, 2, "the middle stays clear");
    };
    auto first = Draw();
    ASSERT_TRUE(first);
    // Must come before the next frames, as these replace the picture.
    expectLayout(*first, "160 x 120");

    Screen::SetResolution(240, 100, FullScreenMode::Windowed);
    // Again without Draw, which insists on the first window size.
    Frames(3);
    auto second = renderer->lastFrame();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->width, 240);
    expectLayout(*second, "240 x 100");
}

TEST_F(ScreenshotTest, TheQualityLevelsSamplesAndRenderScaleShapeTheCamerasPicture) {
    ViewCamera(Color(0, 0, 0, 1));
    // A thin slanted bar: with more samples its edge takes in-between shades.
    auto* bar = Shape("Bar", PrimitiveType::Cube, Vector3(0, 0, 0), Paint("Unlit/Color", Color(1, 1, 1, 1)));
    bar->transform()->SetLocalScale(Vector3(4, 0.4f, 0.4f));
    // Slanted, because a level bar has edges along the pixel rows, where extra samples would
    // change little.
    bar->transform()->SetLocalEulerAngles(Vector3(0, 0, 17));
    // The renderer keeps one frame texture: count at once.
    auto greys = [](const Texture2D& frame) {
        // Counts pixels that are neither nearly black nor nearly white. In a white bar on black,
        // these can only come from edges.
        int n = 0;
        for (const auto& p : frame.GetPixels32())
            if (p.r > 40 && p.r < 215) ++n;
        return n;
    };
    auto plain = Draw();
    ASSERT_TRUE(plain);
    EXPECT_EQ(renderer->stats().samples, 1);
    const int plainGreys = greys(*plain);
    auto pipeline = std::make_shared<RenderPipelineAsset>();
    pipeline->msaaSampleCount = 4;
    // Replaces the one-sample pipeline that SetUp put in.
    QualitySettings::SetRenderPipeline(pipeline);
    auto smooth = Draw();
    ASSERT_TRUE(smooth);
    EXPECT_EQ(renderer->stats().samples, 4);
    // The count before is what was asked for; this one is what the driver really gives.
    EXPECT_GE(renderer->stats().pixelSamples, 4) << "a driver may give more, never fewer";
    EXPECT_GT(greys(*smooth), plainGreys + 20) << "the edges are smoothed";
    // The pipeline asset is changed in place and not set again, so the renderer has to read it for
    // each frame. Going back to one sample keeps the scale as the only difference.
    pipeline->msaaSampleCount = 1;
    pipeline->renderScale = 0.5f;
    auto half = Draw();
    ASSERT_TRUE(half) << "the picture still fills the window";
    // The scene is drawn at 80 x 60 and then enlarged, while the captured frame keeps the window's
    // size, as Draw has checked.
    EXPECT_EQ(renderer->stats().targetWidth, kWidth / 2);
    EXPECT_EQ(renderer->stats().targetHeight, kHeight / 2);
    // A wider tolerance than elsewhere, because enlarging may mix neighbouring pixels.
    ExpectPixel(*half, kWidth / 2, kHeight / 2, Color32(255, 255, 255, 255), 8, "the bar in the middle");
    ExpectPixel(*half, 3, 3, Color32(0, 0, 0, 255), 2, "the background in a corner");
}

TEST_F(ScreenshotTest, AnImagesMaterialGreysItAsFarAsItsGrayscaleSays) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    // Gives each image its own material, so the three amounts do not affect each other, and
    // returns it so that the test can change it afterwards.
    auto box = [&](float x, float grayscale) {
        auto* rt = ui::RectTransform::Create("Box", canvasRect);
        rt->SetSizeDelta(Vector2(30, 30));
        rt->SetAnchoredPosition(Vector2(x, 0));
        auto* image = rt->gameObject()->AddComponent<ui::Image>();
        image->SetColor(Color(1, 0, 0, 1));
        auto material = std::make_shared<Material>("UI/Default");
        material->SetFloat("_Grayscale", grayscale);
        image->SetMaterial(material);
        return material;
    };
    box(-40, 0);
    auto half = box(0, 0.5f);
    box(40, 1);
    auto frame = Draw();
    ASSERT_TRUE(frame);
    ExpectPixel(*frame, kWidth / 2 - 40, kHeight / 2, Color32(255, 0, 0, 255), 3, "full colour");
    // Red's grey is its luma, 0.299.
    ExpectPixel(*frame, kWidth / 2 + 40, kHeight / 2, Color32(76, 76, 76, 255), 3, "all grey");
    // The mean of full red and its grey: (255 + 76) / 2 is 166 for red, and 76 / 2 is 38 for green
    // and blue.
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(166, 38, 38, 255), 4, "half way");
    // Changes the material without touching the image, so nothing tells the image to rebuild; the
    // new value still has to reach the next picture.
    half->SetFloat("_Grayscale", 0);
    frame = Draw();
    ExpectPixel(*frame, kWidth / 2, kHeight / 2, Color32(255, 0, 0, 255), 3, "a change of the value draws at once");
}

// Under a mask, a material whose stencil compare is "not equal" draws only where the mask is
// absent, while its sibling with the plain material draws only inside.
TEST_F(ScreenshotTest, AnInvertedMaskMaterialDrawsOutsideItsMaskOnly) {
    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    auto* maskRect = ui::RectTransform::Create("Mask", canvasRect);
    maskRect->SetSizeDelta(Vector2(40, 40));
    maskRect->gameObject()->AddComponent<ui::Image>();
    // The mask's graphic stays hidden, so the pixels inside show the children or black.
    maskRect->gameObject()->AddComponent<ui::Mask>()->showMaskGraphic = false;
    auto child = [&](const char* name, Vector2 at, Color colour, bool inverted) {
        auto* rt = ui::RectTransform::Create(name, maskRect);
        // Wider than the mask: 50 to each side against 20. Both children thus have parts inside it
        // and outside it.
        rt->SetSizeDelta(Vector2(100, 40));
        rt->SetAnchoredPosition(at);
        auto* image = rt->gameObject()->AddComponent<ui::Image>();
        image->SetColor(colour);
        if (inverted) {
            auto material = std::make_shared<Material>("UI/Default");
            // The compare code for "not equal" that the outline fill uses as well. The image
            // without this material takes the mask's normal compare.
            material->SetFloat("_StencilComp", 6);
            image->SetMaterial(material);
        }
    };
    child("Inverted", Vector2(0, 10), Color(1, 0, 0, 1), true);
    child("Plain", Vector2(0, -10), Color(0, 1, 0, 1), false);
    auto frame = Draw();
    ASSERT_TRUE(frame);
    const int cx = kWidth / 2, cy = kHeight / 2;
    ExpectPixel(*frame, cx + 35, cy + 10, Color32(255, 0, 0, 255), 2, "the inverted image outside the mask");
    // The images overlap from 10 below to 10 above the middle. The probes inside the mask sit 15
    // above and below it, where each image is alone.
    ExpectPixel(*frame, cx, cy + 15, Color32(0, 0, 0, 255), 2, "the inverted image hidden inside the mask");
    ExpectPixel(*frame, cx, cy - 15, Color32(0, 255, 0, 255), 2, "the plain image inside the mask");
    // 20 below the middle is under the inverted image's lower edge, so red from that one cannot
    // reach this probe.
    ExpectPixel(*frame, cx + 35, cy - 20, Color32(0, 0, 0, 255), 2, "the plain image hidden outside");
}

// A bar two units tall whose upper half belongs to a bone at its middle: turning the bone
// bends the bar sideways, the lower half staying put.
TEST_F(ScreenshotTest, ASkinnedMeshBendsWithItsBones) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> vertices;
    std::vector<BoneWeight> weights;
    // Four rows of two vertices. The lower two rows belong to bone 0 and the upper two to bone 1,
    // so the bend happens in the short strip between -0.1 and 0.1 and both halves stay rigid.
    for (float y : {-1.0f, -0.1f, 0.1f, 1.0f})
        for (float x : {-0.2f, 0.2f}) {
            vertices.emplace_back(x, y, 0);
            BoneWeight w;
            w.boneIndex0 = y < 0 ? 0 : 1;
            // One bone at full weight; the other slots are left alone.
            w.weight0 = 1;
            weights.push_back(w);
        }
    mesh->SetVertices(vertices);
    // Three quads of two triangles, each between one row's pair of vertices and the next row's.
    mesh->SetTrianglesAll({0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7});
    mesh->SetBoneWeights(weights);
    auto* root = GameObject::Create("Root")->transform();
    root->SetPosition(Vector3(0, -1, 0));
    auto* elbow = GameObject::Create("Elbow")->transform();
    // Keeps local values while attaching, and the next line sets the local position anyway: one
    // unit above the root at y = -1, which is the bar's middle at the origin.
    elbow->SetParent(root, false);
    elbow->SetLocalPosition(Vector3(0, 1, 0));
    // Bind poses: mesh space to each bone's space as the bones stood when bound.
    mesh->SetBindposes({root->worldToLocalMatrix(), elbow->worldToLocalMatrix()});
    auto* body = GameObject::Create("Body")->AddComponent<SkinnedMeshRenderer>();
    body->sharedMesh = mesh;
    // The order has to match the bone indices in the weights and the bind poses: root first, then
    // elbow.
    body->bones = {Ref<Transform>(root), Ref<Transform>(elbow)};
    auto paint = Paint("Unlit/Color", Color(1, 1, 0, 1));
    // Culling is off, so the flat bar shows whichever way its triangles are wound.
    paint->SetInt("_Cull", 0);
    body->SetSharedMaterial(paint);

    const Vector3 tipAtRest(0, 0.8f, 0);
    auto frame = Draw();
    ASSERT_TRUE(frame);
    const Vector3 rest = cam->WorldToScreenPoint(tipAtRest);
    ExpectPixel(*frame, int(rest.x), int(rest.y), Color32(255, 255, 0, 255), 2, "the upright bar's top");

    // Turns the elbow after the bind poses were taken. Before this turn each bone times its bind
    // pose gave no change, which is why the bar first stood upright.
    elbow->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Expresses the tip in the elbow's space, where it is 0.8 up, and lets the turned elbow say
    // where that is now.
    const Vector3 tip = elbow->TransformPoint(Vector3(0, 0.8f, 0));
    // Makes sure that the tip really moved sideways; if it had not, the probes for the old and the
    // new place would fall together.
    ASSERT_GT(std::fabs(tip.x), 0.6f);
    frame = Draw();
    ASSERT_TRUE(frame);
    const Vector3 bent = cam->WorldToScreenPoint(tip);
    const Vector3 lower = cam->WorldToScreenPoint(Vector3(0, -0.6f, 0));
    ExpectPixel(*frame, int(bent.x), int(bent.y), Color32(255, 255, 0, 255), 2, "the bent bar's top, beside the elbow");
    ExpectPixel(*frame, int(rest.x), int(rest.y), Color32(0, 0, 0, 255), 2, "where the top was");
    ExpectPixel(*frame, int(lower.x), int(lower.y), Color32(255, 255, 0, 255), 2, "the lower half, held by the root");
    ExpectMatchesReference(*frame, "skinned");

    // A bone that is gone holds its vertices where they were bound.
    Object::DestroyImmediate(elbow->gameObject());
    frame = Draw();
    ASSERT_TRUE(frame);
    ExpectPixel(*frame, int(rest.x), int(rest.y), Color32(255, 255, 0, 255), 2, "the top back in its bind pose");
}

// A cube drawn with two appended passes: a mask marking it in the stencil and a fill pushed
// out along its smoothed normals where the mask is not. A fill tested "greater" shows only
// where something hides the cube, so the cube with nothing in front has no ring.
TEST_F(ScreenshotTest, AnOutlinedCubeShowsARingWhereItsZTestPasses) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    auto outlined = [&](const char* name, Vector3 at, int fillZTest) {
        // A mesh of its own, because channel 3 is written below; on the shared primitive this
        // would change every cube that uses it.
        auto mesh = Mesh::CreatePrimitive(PrimitiveType::Cube);
        std::vector<Vector3> smoothed;
        // For a cube centred on its origin the direction to a corner is the mean of the three face
        // normals there. Vertices of different faces at the same corner get the same direction, so
        // the pushed-out faces stay joined.
        for (const Vector3& v : mesh->vertices()) smoothed.push_back(v.normalized());
        mesh->SetUVs(3, smoothed);
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        // Queues 3100 and 3110 make the mask draw before the fill, which has to find the mark in
        // the stencil.
        auto mask = Paint("Custom/Outline Mask", Color::white, 3100);
        mask->SetInt("_ZTest", 8);
        auto fill = Paint("Custom/Outline Fill", Color::white, 3110);
        fill->SetColor("_OutlineColor", Color(0, 1, 0, 1));
        fill->SetFloat("_OutlineWidth", 60);
        fill->SetInt("_ZTest", fillZTest);
        // Three materials on one renderer: the first draws the cube, the other two draw it again
        // as mask and fill.
        go->AddComponent<MeshRenderer>()->SetSharedMaterials({Paint("Unlit/Color", Color(1, 0, 0, 1)), mask, fill});
    };
    outlined("Always", Vector3(-1.5f, 0, 0), 8);
    // Same setup as the first cube except for the fill's depth test, so a missing ring can be put
    // down to that test alone.
    outlined("HiddenOnly", Vector3(1.5f, 0, 0), 5);

    auto frame = Draw();
    ASSERT_TRUE(frame);
    const struct {
        Vector3 at;
        Color32 colour;
        const char* what;
    } expected[] = {
        {Vector3(-1.5f, 0, -0.5f), Color32(255, 0, 0, 255), "the outlined cube itself"},
        // Sides away from the middle, where no side face of the cube shows.
        {Vector3(-1.5f - 0.62f, 0, -0.5f), Color32(0, 255, 0, 255), "its ring beside it"},
        {Vector3(-1.5f, 0.62f, -0.5f), Color32(0, 255, 0, 255), "its ring above it"},
        {Vector3(-1.5f - 1.0f, 0, -0.5f), Color32(0, 0, 0, 255), "the background past the ring"},
        {Vector3(1.5f, 0, -0.5f), Color32(255, 0, 0, 255), "the other cube"},
        {Vector3(1.5f + 0.62f, 0, -0.5f), Color32(0, 0, 0, 255), "no ring where nothing hides it"},
    };
    for (const auto& e : expected) {
        const Vector3 p = cam->WorldToScreenPoint(e.at);
        ExpectPixel(*frame, int(p.x), int(p.y), e.colour, 3, e.what);
    }
    ExpectMatchesReference(*frame, "outline");
}

// A global vignette darkens the corners and leaves the middle; at half weight it darkens
// them less.
TEST_F(ScreenshotTest, AVignetteVolumeDarkensTheCornersByItsWeight) {
    ViewCamera(Color(0.8f, 0.8f, 0.8f, 1));
    Shape("Cube", PrimitiveType::Cube, Vector3(0, 0, 0), Paint("Unlit/Color", Color(1, 0, 0, 1)));
    auto profile = std::make_shared<VolumeProfile>();
    auto* vignette = profile->Add<Vignette>();
    vignette->intensity.Override(0.6f);
    vignette->smoothness.Override(0.4f);
    vignette->color.Override(Color(0, 0, 0.5f, 1));
    // Placed without any bounds of its own and left at its initial weight, which the first picture
    // takes as full.
    auto* volume = GameObject::Create("Volume")->AddComponent<Volume>();
    volume->sharedProfile = profile;

    auto corner = [&](const Texture2D& frame) { return frame.GetPixel32(2, 2); };
    auto full = Draw();
    ASSERT_TRUE(full);
    // Copied as a value, since the next Draw writes into the same frame texture.
    const Color32 fullCorner = corner(*full);
    ExpectPixel(*full, kWidth / 2, kHeight / 2, Color32(255, 0, 0, 255), 3, "the middle, untouched");
    ExpectMatchesReference(*full, "vignette");

    volume->weight = 0.5f;
    auto half = Draw();
    ASSERT_TRUE(half);
    const Color32 halfCorner = corner(*half);
    ExpectPixel(*half, kWidth / 2, kHeight / 2, Color32(255, 0, 0, 255), 3, "the middle, untouched");
    // Needs a gap of 20 steps, so noise in the drawing cannot pass for the effect of the weight.
    EXPECT_LT(fullCorner.r + 20, halfCorner.r) << "full weight darkens the corner more than half";
    // 204 is the background's 0.8 in bytes, the value of the corner without a vignette.
    EXPECT_LT(halfCorner.r + 10, 204) << "half weight still darkens it";
    // The background is grey with equal channels, so more blue than red has to come from the
    // vignette's colour.
    EXPECT_GT(fullCorner.b, fullCorner.r) << "towards the vignette's blue";

    // The volume stays in the scene: at weight 0 it must give the plain picture back exactly, not
    // just a faint vignette.
    volume->weight = 0;
    auto none = Draw();
    ASSERT_TRUE(none);
    ExpectPixel(*none, 2, 2, Color32(204, 204, 204, 255), 2, "no weight, no vignette");
}

// Fog fades the world towards its colour as the engine's fog factor says for each mode, lit
// and unlit surfaces alike, and leaves the canvases over it clear.
TEST_F(ScreenshotTest, FogFadesTheWorldByItsModeAndLeavesTheCanvasesClear) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    Shape("Unlit", PrimitiveType::Cube, Vector3(-1.2f, 0, 0), Paint("Unlit/Color", Color(1, 0, 0, 1)));
    // Lit from straight behind the eye, so its face to the eye takes the whole light.
    Shader::SetGlobalVector("_MainLightDirection", Vector4(0, 0, 1, 0));
    // Light 0.8 and ambient 0.2 add up to 1 on the face towards the eye, so the lit cube shows the
    // same full red as the unlit one and both can be held to one expected colour.
    Shader::SetGlobalColor("_MainLightColor", Color(0.8f, 0.8f, 0.8f, 1));
    RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f, 1));
    Shape("Lit", PrimitiveType::Cube, Vector3(1.2f, 0, 0), Paint("Standard", Color(1, 0, 0, 1)));
    auto* overlay = ui::RectTransform::Create("Overlay");
    overlay->gameObject()->AddComponent<ui::Canvas>();
    auto* badge = ui::RectTransform::Create("Badge", overlay);
    badge->SetSizeDelta(Vector2(16, 16));
    badge->SetAnchoredPosition(Vector2(0, 40));
    badge->gameObject()->AddComponent<ui::Image>()->SetColor(Color(1, 0, 0, 1));

    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color(0, 0, 1, 1));
    auto& values = RenderSettings::Values();
    // The two distances matter for linear fog and the density for the exponential modes, so both
    // are set before the loop.
    values.fogStartDistance = 0;
    values.fogEndDistance = 18;
    RenderSettings::SetFogDensity(0.154f);
    // From the eye to the near face of the left cube; the right one stands mirrored and is equally
    // far away.
    const float distance = Vector3::Distance(cam->transform()->position(), Vector3(-1.2f, 0, -0.5f));
    for (FogMode mode : {FogMode::Linear, FogMode::Exponential, FogMode::ExponentialSquared}) {
        RenderSettings::SetFogMode(mode);
        const float f = RenderSettings::FogFactor(distance);
        // A factor of 1 means no fog. The red of the cube fades by it and the blue of the fog
        // makes up the rest: at 0.75 that is 191 red and 64 blue.
        const Color32 fogged(static_cast<uint8_t>(std::lround(255 * (1 - f))), 0, static_cast<uint8_t>(std::lround(255 * f)), 255);
        auto frame = Draw();
        ASSERT_TRUE(frame);
        const std::string what = "fog mode " + std::to_string(int(mode));
        for (float x : {-1.2f, 1.2f}) {
            const Vector3 at = cam->WorldToScreenPoint(Vector3(x, 0, -0.5f));
            ExpectPixel(*frame, int(at.x), int(at.y), fogged, 4, (what + (x < 0 ? ", unlit" : ", lit")).c_str());
        }
        // The badge has the cubes' red, so any fog on it would show as blue.
        ExpectPixel(*frame, kWidth / 2, kHeight / 2 + 40, Color32(255, 0, 0, 255), 2, (what + ", the canvas").c_str());
    }
    // Switched off with colour and distances still set, to show that the switch alone decides.
    RenderSettings::SetFog(false);
    auto clear = Draw();
    ASSERT_TRUE(clear);
    const Vector3 at = cam->WorldToScreenPoint(Vector3(-1.2f, 0, -0.5f));
    ExpectPixel(*clear, int(at.x), int(at.y), Color32(255, 0, 0, 255), 2, "no fog");
}

// Effects over a picture drawn at a render scale or with samples darken it as over the
// window's own, and what the camera draws after them still meets the world's depth; a
// vignette blended over the picture darkens it as one drawn from a copy with other effects.
// With nothing drawn after them, a multisampled picture's effects are drawn as its samples
// are resolved onto the window, to the same colours.
TEST_F(ScreenshotTest, EffectsOverAScaledOrMultisampledPictureKeepTheDepthForWhatFollows) {
    auto* cam = ViewCamera(Color(0.8f, 0.8f, 0.8f, 1));
    Shape("Cube", PrimitiveType::Cube, Vector3(0, 0, 0), Paint("Unlit/Color", Color(1, 0, 0, 1)));
    auto profile = std::make_shared<VolumeProfile>();
    auto* vignette = profile->Add<Vignette>();
    vignette->intensity.Override(0.6f);
    vignette->color.Override(Color(0, 0, 0.5f, 1));
    // Greys the red cube and leaves the grey background as it is.
    auto* colour = profile->Add<ColorAdjustments>();
    colour->saturation.Override(-100);
    GameObject::Create("Volume")->AddComponent<Volume>()->sharedProfile = profile;
    // A world canvas behind the cube and wider: drawn after the effect, hidden where the cube is.
    auto* behind = ui::RectTransform::Create("Behind");
    behind->gameObject()->AddComponent<ui::Canvas>()->SetRenderMode(ui::RenderMode::WorldSpace);
    // 300 by 100 units at 0.01 are 3 by 1 in the world, wide enough to stick out on both sides of
    // the cube.
    behind->SetSizeDelta(Vector2(300, 100));
    behind->transform()->SetPosition(Vector3(0, 0, 1));
    behind->transform()->SetLocalScale(Vector3(0.01f, 0.01f, 0.01f));
    behind->gameObject()->AddComponent<ui::Image>()->SetColor(Color(0, 1, 0, 1));

    // 1.2 to the right at the canvas's depth: past the cube, which ends at 0.5, and still on the
    // canvas, which ends at 1.5.
    const Vector3 beside = cam->WorldToScreenPoint(Vector3(1.2f, 0, 1));
    auto pipeline = std::make_shared<RenderPipelineAsset>();
    QualitySettings::SetRenderPipeline(pipeline);
    std::vector<Color32> corners;
    for (const bool grey : {false, true}) {
        // Turns the second effect on or off in the shared profile, which separates a vignette on
        // its own from one combined with another effect.
        colour->active = grey;
        // Red with no saturation is about 0.21 of 255 here, a darker grey than the 76 that the
        // UI's grayscale gives for the same red.
        const Color32 middle = grey ? Color32(54, 54, 54, 255) : Color32(255, 0, 0, 255);
        for (const auto& [what, scale, samples, after] :
             {std::tuple{"at the window's size", 1.0f, 1, true}, std::tuple{"at half scale", 0.5f, 1, true},
              std::tuple{"with four samples", 1.0f, 4, true}, std::tuple{"with four samples, nothing after", 1.0f, 4, false}}) {
            pipeline->renderScale = scale;
            pipeline->msaaSampleCount = samples;
            // In the fourth case nothing follows the effects, which lets them be drawn while the
            // samples are resolved.
            behind->gameObject()->SetActive(after);
            const std::string named = std::string(what) + (grey ? ", greyed" : ", the vignette alone");
            auto frame = Draw();
            ASSERT_TRUE(frame) << named;
            // The middle shows the cube in all cases. Green here would mean that the canvas behind
            // it was drawn without the world's depth.
            ExpectPixel(*frame, kWidth / 2, kHeight / 2, middle, 8, named.c_str());
            if (after) ExpectPixel(*frame, int(beside.x), int(beside.y), Color32(0, 255, 0, 255), 8, named.c_str());
            const Color32 corner = frame->GetPixel32(2, 2);
            EXPECT_LT(corner.r + 40, 204) << named << ": the vignette darkens the corner";
            EXPECT_GT(corner.b, corner.r) << named << ": towards its blue";
            corners.push_back(corner);
        }
    }
    // Eight corners, four setups with and without the grey, held against the first: alone, at
    // window size, with one sample. The tolerance of 12 leaves room for scaling and rounding but
    // not for a missing or doubled vignette.
    for (const Color32& c : corners) {
        EXPECT_NEAR(c.r, corners.front().r, 12);
        EXPECT_NEAR(c.b, corners.front().b, 12);
    }
}

// The skin tints a renderer's blocks set: an override colour over its own by the override's
// alpha, and a fresnel colour lighting its rim.
TEST_F(ScreenshotTest, OverrideAndFresnelColoursTintASurface) {
    auto* cam = ViewCamera(Color(0, 0, 0, 1));
    auto* tinted = Shape("Tinted", PrimitiveType::Cube, Vector3(-1.5f, 0, 0), Paint("Unlit/Color", Color(0, 0, 1, 1)))
                       ->GetComponent<MeshRenderer>();
    MaterialPropertyBlock half;
    // An alpha of 0.5 takes the colour half way: blue 255 falls to 128 and red rises from 0 to
    // 128.
    half.SetColor("_Color_Override", Color(1, 0, 0, 0.5f));
    tinted->SetPropertyBlock(half);
    // Black itself, so any green seen on it comes from the fresnel colour.
    auto* rim = Shape("Rim", PrimitiveType::Sphere, Vector3(1.5f, 0, 0), Paint("Unlit/Color", Color(0, 0, 0, 1)))
                    ->GetComponent<MeshRenderer>();
    MaterialPropertyBlock glow;
    glow.SetColor("_Color_Fresnel", Color(0, 1, 0, 1));
    rim->SetPropertyBlock(glow);
    // Shares the tinted cube's mesh and has the same look apart from the block, so a tint leaking
    // to neighbours would show here.
    Shape("Plain", PrimitiveType::Cube, Vector3(0, 1.6f, 0), Paint("Unlit/Color", Color(0, 0, 1, 1)));

    auto frame = Draw();
    ASSERT_TRUE(frame);
    const Vector3 t = cam->WorldToScreenPoint(Vector3(-1.5f, 0, -0.5f));
    ExpectPixel(*frame, int(t.x), int(t.y), Color32(128, 0, 128, 255), 3, "blue half way to the override's red");
    const Vector3 plain = cam->WorldToScreenPoint(Vector3(0, 1.6f, -0.5f));
    ExpectPixel(*frame, int(plain.x), int(plain.y), Color32(0, 0, 255, 255), 2, "a renderer without tints");
    const Vector3 middle = cam->WorldToScreenPoint(Vector3(1.5f, 0, -0.5f));
    // 0.47 from the centre of a ball with radius 0.5, close to the outline, where the surface
    // turns away from the eye.
    const Vector3 edge = cam->WorldToScreenPoint(Vector3(1.5f + 0.47f, 0, 0));
    const Color32 facing = frame->GetPixel32(int(middle.x), int(middle.y));
    const Color32 rimmed = frame->GetPixel32(int(edge.x), int(edge.y));
    EXPECT_LT(facing.g, 40) << "the side facing the eye stays dark";
    EXPECT_GT(rimmed.g, facing.g + 30) << "the rim lights up";
}

// Blended cracks that the crack depth does not reach leave the picture as it was and are not
// drawn at all; at a reachable depth their lines darken the panel.
TEST_F(ScreenshotTest, BlendedCracksOutOfTheCrackDepthsReachAreNotDrawn) {
    auto* cam = ViewCamera(Color(0.8f, 0.8f, 0.8f, 1));
    auto cracks = Paint("Custom/Cracks", Color(0, 0, 0, 1), 3000);
    // Lets the quad show from either side, so the result does not depend on which way it faces.
    cracks->SetFloat("_Cull", 0);
    Shape("Cracks", PrimitiveType::Quad, Vector3(0, 0, 0), cracks)->transform()->SetLocalScale(Vector3(3, 3, 1));
    // The panel reaches 1.5 from its middle. The counted area stops at 1.4, so its border pixels
    // are left out.
    const Vector3 lo = cam->WorldToScreenPoint(Vector3(-1.4f, -1.4f, 0)), hi = cam->WorldToScreenPoint(Vector3(1.4f, 1.4f, 0));
    auto darkPixels = [&](const Texture2D& frame) {
        int n = 0;
        for (int y = int(lo.y); y < int(hi.y); ++y)
            for (int x = int(lo.x); x < int(hi.x); ++x) n += frame.GetPixel32(x, y).r < 100;
        return n;
    };
    Shader::SetGlobalFloat("_CrackDamage", 3);
    auto none = Draw();
    ASSERT_TRUE(none);
    // Zero dark pixels alone could also come from drawing something invisible; the count shows
    // that the renderer was left out altogether.
    EXPECT_EQ(renderer->stats().renderers, 0) << "no crack reaches the deepest depth";
    EXPECT_EQ(darkPixels(*none), 0);
    // Set globally, without touching the material: the choice to skip has to be made anew from the
    // current value.
    Shader::SetGlobalFloat("_CrackDamage", 0);
    auto cracked = Draw();
    ASSERT_TRUE(cracked);
    EXPECT_EQ(renderer->stats().renderers, 1);
    EXPECT_GT(darkPixels(*cracked), 200) << "crack lines over the panel";
}

} // namespace

namespace {

// What a development overlay issues in the immediate-mode GUI: a bar turned about its start,
// a box and a label.
class ScreenshotGuiOverlay : public Behaviour, public ui::IOnGUI {
    ENGINE_COMPONENT(ScreenshotGuiOverlay)
public:
    void OnGUI() override {
        // Kept because the turn changes the GUI's matrix for whatever is drawn afterwards; putting
        // it back leaves the box and the label upright.
        const Matrix4x4 before = ui::GUI::matrix();
        ui::GUI::SetColor(Color(0, 1, 0, 1));
        // In GUI space y points down, so 90 degrees turn the bar from pointing right to pointing
        // down. Its 60 x 4 pixels then cover x 76 to 80 and y 20 to 80.
        ui::GUIUtility::RotateAroundPivot(90, Vector2(80, 20));
        ui::GUI::DrawTexture(Rect(80, 20, 60, 4), ui::WhiteTexture());
        ui::GUI::SetMatrix(before);
        // The colour stays in force between calls as well; without this the box and the label
        // would come out green.
        ui::GUI::SetColor(Color::white);
        ui::GUI::Box(Rect(10, 70, 50, 40), "");
        ui::GUIStyle style;
        style.fontSize = 24;
        style.alignment = ui::TextAnchor::MiddleCenter;
        ui::GUI::Label(Rect(100, 70, 60, 40), "Hi", style);
    }
};

} // namespace

TEST_F(ScreenshotTest, TheImmediateModeGuiDrawsTurnedTexturesBoxesAndLabelsOverTheFrame) {
    ViewCamera(Color(0, 0, 1, 1));
    GameObject::Create("Overlay")->AddComponent<ScreenshotGuiOverlay>();
    auto frame = Draw();
    ASSERT_TRUE(frame);
    ExpectMatchesReference(*frame, "immediate_gui");
    // GUI pixels count from the top; the frame's rows from the bottom.
    auto at = [&](int x, int y) { return frame->GetPixel32(x, kHeight - 1 - y); };
    // GUI row 50 is half way down the turned bar, at column 78 in the middle of its four pixels.
    ExpectPixel(*frame, 78, kHeight - 1 - 50, Color32(0, 255, 0, 255), 8, "the bar turned down about its start");
    // Within the unturned rect, 80 to 140 across and 20 to 24 down, so green here would mean that
    // the turn was not applied.
    ExpectPixel(*frame, 120, kHeight - 1 - 22, Color32(0, 0, 255, 255), 8, "where the bar lay before it was turned");
    // The middle of the box. Blue stays the strongest channel because the background shines
    // through the fill.
    ExpectPixel(*frame, 35, kHeight - 1 - 90, Color32(41, 41, 92, 255), 10, "the box's see-through fill over the background");
    int lit = 0;
    // Covers the label's rect in GUI pixels. The background is pure blue with no red, so asking
    // for high red and blue finds the white letters.
    for (int y = 70; y < 110; ++y)
        for (int x = 100; x < 160; ++x) lit += at(x, y).r > 160 && at(x, y).b > 160;
    EXPECT_GT(lit, 20) << "the label's glyphs";
    EXPECT_GE(renderer->stats().drawCalls, 2) << "the GUI draws";
}

// The spline benchmark on a manual clock: its sample window, a run from the baseline to the
// summary with and without slow frames, what its GUI pass issues, and the GUI line drawing.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/render/timeline/SplineContainer.h"
#include "engine/ui/GUI.h"
#include "game/presentation/SplineBenchmarker.h"
#include "game/setup/GameSetup.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Benchmarking::Drawing;
using Benchmarking::SplineBenchmarker;
using engine::ui::GUI;
using engine::ui::GUICommand;

// Calls DrawLine from inside a GUI pass, so that the test can read the resulting command from
// GUI::RunPass. The end points are plain fields, set before the pass runs.
class SplineBenchmarkLine : public engine::Behaviour, public engine::ui::IOnGUI {
    ENGINE_COMPONENT(SplineBenchmarkLine)
public:
    engine::Vector2 a, b;
    void OnGUI() override { Drawing::DrawLine(a, b, engine::Color(1, 0, 0, 1), 2); }
};

class SplineBenchmark : public testkit::WorldFixture {
protected:
    // The benchmark's object is created inactive and switched on last, so it wakes with its spline
    // and camera already set.
    SplineBenchmark() {
        auto* go = engine::GameObject::Create("Benchmark", false);
        bench = go->AddComponent<SplineBenchmarker>();
        camera = engine::GameObject::Create("Camera")->transform();
        auto* path = engine::GameObject::Create("Path")->AddComponent<engine::render::SplineContainer>();
        // Two straight curves along x: 0 to 10 to 20.
        using engine::render::BezierKnot;
        using engine::render::TangentMode;
        // Three knots 10 apart with linear tangents make two curves of equal length, so a fraction
        // p of the path lies at x = 20p and at curve index 2p.
        path->Splines = {engine::render::Spline({BezierKnot({0, 0, 0}, TangentMode::Linear), BezierKnot({10, 0, 0}, TangentMode::Linear),
                                                 BezierKnot({20, 0, 0}, TangentMode::Linear)})};
        bench->spline = path;
        bench->cameraTransform = camera;
        go->SetActive(true);
    }
    // Frames of `dt` until the benchmark finishes, with a slow frame where `slow` says.
    void Run(const std::function<bool(int)>& slow = {}, float dt = 0.02f) {
        // The cap turns a benchmark that never ends into a failure instead of a hang. A run at
        // 0.02 s needs about 14 s, some 700 frames, well below 2000. The fatal check below leaves
        // only this helper; the calling test carries on.
        for (int i = 0; i < 2000 && !bench->benchmarkFinished; ++i) Frame(slow && slow(i) ? 0.05f : dt);
        ASSERT_TRUE(bench->benchmarkFinished);
    }
    SplineBenchmarker* bench = nullptr;
    engine::Transform* camera = nullptr;
};

TEST_F(SplineBenchmark, TheSampleWindowIsTheSampleDurationAtTheTargetRateRoundedHalfToEven) {
    struct Case {
        int target;
        float seconds;
        int window;
    };
    // Targets of -1 and 0 both count as 60 a second, so 2 s gives 120 samples and 0.5 s gives 30.
    // The halves tell the rounding apart: 2.5 goes down to 2 and 3.5 up to 4, where rounding
    // halves up would give 3 and 4.
    const Case cases[] = {{-1, 2, 120}, {30, 2, 60}, {1, 2.5f, 2}, {1, 3.5f, 4}, {0, 0.5f, 30}};
    for (const auto& c : cases) {
        engine::Application::SetTargetFrameRate(c.target);
        bench->fpsSampleDuration = c.seconds;
        EXPECT_EQ(bench->SampleWindow(), c.window) << c.target << " fps, " << c.seconds << " s";
    }
}

TEST_F(SplineBenchmark, ASteadyRunFliesThePathAndReportsNoDrops) {
    Frame(0.02f);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    Run();
    // Everything follows from the baseline of 1 / 0.02 = 50: the outlier threshold is three
    // quarters of it and the graph's top is twice it.
    EXPECT_NEAR(bench->baselineFPS, 50, 0.01f);
    EXPECT_NEAR(bench->outlierThreshold, 37.5f, 0.01f);
    EXPECT_NEAR(bench->graphFpsMax, 100, 0.01f);
    // The run lasts 501 frames, yet only the newest window's worth of samples is kept: 60 a second
    // for 2 s.
    EXPECT_EQ(bench->fpsSamples.size(), 120u) << "the window at the platform's default rate";
    EXPECT_TRUE(bench->fpsDropRecords.empty());
    EXPECT_EQ(bench->frameCount, 501) << "ten seconds at 50 a second, and the frame that finishes";
    EXPECT_NEAR(camera->position().x, 20, 0.05f) << "the camera reached the path's end";
    // The average is frames over elapsed time, 501 / 10.00 = 50.10, not the mean of the samples,
    // which would be 50.
    EXPECT_EQ(bench->summaryLog,
              "Benchmark complete. Frames: 501, Time: 10.00s, Avg FPS: 50.10, Baseline: 50.00\nNo significant FPS drops detected.");
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "No significant FPS drops detected."));
}

TEST_F(SplineBenchmark, ASlowFrameIsRecordedWithWhereOnThePathItHappened) {
    // The benchmark starts after 4 s (2 s delay, 2 s baseline); one frame of 50 ms comes
    // a quarter along the path.
    int frame = 0;
    // The counter starts at 1, so the slow frame is the 325th: 325 * 0.02 = 6.5 s, which is 2.5 s
    // into the ten-second flight. The baseline is already fixed at 50 by then, and 1 / 0.05 = 20
    // falls below its threshold of 37.5.
    Run([&](int) { return ++frame == 325; });
    ASSERT_EQ(bench->fpsDropRecords.size(), 1u);
    const auto& r = bench->fpsDropRecords[0];
    EXPECT_NEAR(r.fps, 20, 0.01f);
    EXPECT_NEAR(r.percentPath, r.timestamp / 10.0f, 1e-4f);
    // The index carries a fraction: a quarter along the path is about 0.5, halfway through the
    // first curve.
    EXPECT_NEAR(r.curveIndex, r.percentPath * 2, 0.02f) << "two equal curves: the index doubles the fraction";
    EXPECT_NEAR(r.direction.x, 1, 1e-3f);
    const std::string& summary = bench->summaryLog;
    // Only fragments of the summary are matched; the drop's time and position digits are left
    // open.
    EXPECT_NE(summary.find("\n--- FPS Drops Below 37.5 (37.5) ---\nt="), std::string::npos) << summary;
    EXPECT_NE(summary.find("FPS: 20.0, Pos: ("), std::string::npos) << summary;
    EXPECT_NE(summary.find("Dir: (1.00, 0.00, 0.00)"), std::string::npos) << summary;
}

TEST_F(SplineBenchmark, TheGuiPassShowsTheCounterTheGraphWithItsReferenceLinesAndTheSummaryBox) {
    engine::render::Screen::SetSize(800, 600);
    // 1/64 is exact in binary, so the rates come out whole and the label texts can be compared as
    // strings.
    Run({}, 1.0f / 64); // a baseline of exactly 64
    const auto& pass = GUI::RunPass();
    std::vector<std::string> labels;
    int lines = 0, boxes = 0;
    for (const auto& c : pass) {
        // Twenty characters hold the short labels whole and cut the long summary down to its
        // opening words.
        if (c.kind == GUICommand::Kind::Label) labels.push_back(c.text.substr(0, 20));
        lines += c.kind == GUICommand::Kind::Texture;
        boxes += c.kind == GUICommand::Kind::Box;
    }
    ASSERT_GE(labels.size(), 5u);
    EXPECT_EQ(labels[0], "FPS: 64.0");
    // Centred on the 800 wide screen: 300 + 200 / 2 = 400.
    EXPECT_EQ(pass[0].rect, engine::Rect(300, 10, 200, 30));
    EXPECT_EQ(pass[0].style.fontSize, 24);
    // The reference lines stand at 75, 100 and 125 percent of the baseline of 64.
    EXPECT_EQ((std::vector<std::string>{labels[1], labels[2], labels[3]}), (std::vector<std::string>{"48 FPS", "64 FPS", "80 FPS"}));
    EXPECT_EQ(labels[4], "Benchmark complete. ");
    EXPECT_EQ(lines, 119 + 3) << "a segment between each pair of samples and three reference lines";
    EXPECT_EQ(boxes, 2) << "the graph's frame and the summary's box";
    // The summary is drawn last, its box first and its text on top, so the box is the last command
    // but one. The box starts at half the screen's height and is 10 in from either side.
    const GUICommand& summaryBox = pass[pass.size() - 2];
    EXPECT_EQ(summaryBox.rect, engine::Rect(10, 300, 780, 280));
    EXPECT_NEAR(summaryBox.color.a, 0.85f, 1e-5f);
    EXPECT_EQ(pass.back().color, engine::Color(0, 1, 1, 1));
    EXPECT_TRUE(pass.back().style.wordWrap);
}

// The texture is laid out flat from the start point, as wide as the line is long, and the matrix
// turns it. For (10, 10) to (10, 50) the rect's far corner is (50, 10), and a quarter turn about
// the start takes it to (10, 50). The last case has no length, so its end must stay on its start.
TEST_F(SplineBenchmark, ALineIsItsTextureTurnedAboutItsStartOntoItsEnd) {
    struct Case {
        engine::Vector2 a, b;
    };
    const Case cases[] = {{{10, 10}, {40, 10}}, {{10, 10}, {10, 50}}, {{100, 80}, {60, 20}}, {{5, 5}, {5, 5}}};
    for (const auto& c : cases) {
        auto* line = engine::GameObject::Create("Line")->AddComponent<SplineBenchmarkLine>();
        line->a = c.a;
        line->b = c.b;
        // The fixture's benchmark draws in the same pass, so it is switched off to leave the line
        // as the only command.
        bench->SetEnabled(false);
        const auto& pass = GUI::RunPass();
        ASSERT_EQ(pass.size(), 1u);
        const GUICommand& drawn = pass[0];
        EXPECT_EQ(drawn.color, engine::Color(1, 0, 0, 1));
        EXPECT_EQ(drawn.rect.position(), c.a);
        EXPECT_NEAR(drawn.rect.height, 2, 1e-5f);
        const engine::Vector3 end = drawn.matrix.MultiplyPoint3x4({drawn.rect.xMax(), drawn.rect.y, 0});
        EXPECT_NEAR(end.x, c.b.x, 1e-3f) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
        EXPECT_NEAR(end.y, c.b.y, 1e-3f) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
        EXPECT_EQ(GUI::color(), engine::Color::white) << "the colour is put back";
        // Destroyed at once because no frame runs between cases; a line left alive would add a
        // second command to the next pass.
        engine::GameObject::DestroyImmediate(line->gameObject());
    }
}

} // namespace

namespace {

// Unlike the fixture above it creates no benchmark, so the single one found in the test comes from
// the scene.
class SplineBenchmarkScene : public testkit::WorldFixture {};

TEST_F(SplineBenchmarkScene, TheBenchmarkSceneFliesItsCameraRoundThePathToTheSummary) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    Orvane::Setup::RegisterGameTypes();
    // The root is set before the build, which is given only a path relative to it.
    engine::SetContentRoot(dir);
    engine::BuildContentScene("scenes/SplineBenchmark.scene.json");
    // Each error logged during the build becomes a non-fatal failure, so all of them are reported
    // with their text.
    for (const auto& e : log.Messages(engine::LogType::Error)) ADD_FAILURE() << e;
    auto benches = engine::FindObjectsOfType<SplineBenchmarker>();
    ASSERT_EQ(benches.size(), 1u);
    SplineBenchmarker* bench = benches[0];
    ASSERT_TRUE(bench->cameraTransform.IsAlive() && bench->spline.IsAlive());
    float farthest = 0;
    for (int i = 0; i < 3000 && !bench->benchmarkFinished; ++i) {
        Frame(0.02f);
        // The farthest x is tracked on the way, because a path that leads round may end near its
        // start, and the final position would then say nothing about the flight.
        farthest = std::max(farthest, bench->cameraTransform->position().x);
    }
    EXPECT_TRUE(bench->benchmarkFinished);
    EXPECT_GT(farthest, 9) << "the camera went round the path";
    // A search from the end limited to position 0 can match only at the start, so this is a prefix
    // test that leaves the frame count open.
    EXPECT_EQ(bench->summaryLog.rfind("Benchmark complete. Frames: ", 0), 0u);
    engine::SetContentRoot("");
}

} // namespace

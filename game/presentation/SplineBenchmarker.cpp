/*
 * Measures frame rate in phases driven by Update: after a start delay, a baseline is averaged,
 * then the camera flies the spline while slow frames are recorded, and a summary closes the run.
 * The end of the baseline sets the drop threshold and the graph's scale, so it has to come before
 * the flight. Sampling for the counter and graph goes on in every phase, before and after the run
 * too. OnGUI only reads what Update has stored.
 */
#include "game/presentation/SplineBenchmarker.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/text/Format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Benchmarking {

namespace {

// `format` has a single slot and is applied to each component in turn: "{0:F1}" with (1, 2.5, 0)
// gives "(1.0, 2.5, 0.0)".
std::string VectorText(engine::Vector3 v, const char* format) {
    return "(" + engine::Format(format, v.x) + ", " + engine::Format(format, v.y) + ", " + engine::Format(format, v.z) + ")";
}

engine::ui::GUIStyle LabelStyle(int size, engine::Color colour, engine::ui::TextAnchor alignment) {
    engine::ui::GUIStyle style;
    style.fontSize = size;
    style.normal.textColor = colour;
    style.alignment = alignment;
    return style;
}

} // namespace

void SplineBenchmarker::Reflect(engine::FieldVisitor& v) {
    v("cameraTransform", cameraTransform);
    v("spline", spline);
    v("duration", duration);
    v("startDelay", startDelay);
    v("baselineDuration", baselineDuration);
    v("fpsGraphEnabled", fpsGraphEnabled);
    v("fpsUpdateInterval", fpsUpdateInterval);
    v("graphWidth", graphWidth);
    v("graphHeight", graphHeight);
    v("fpsSampleDuration", fpsSampleDuration);
    v("outlierThreshold", outlierThreshold);
    v("graphFpsMax", graphFpsMax);
}

void SplineBenchmarker::Start() {
    // Lifts the frame cap and vertical sync, since a capped rate would hide how much time a frame
    // really takes.
    engine::Application::SetTargetFrameRate(-1);
    engine::render::QualitySettings::SetVSyncCount(0);
    StartCoroutine(DelayedBaseline());
}

engine::Routine SplineBenchmarker::DelayedBaseline() {
    co_yield engine::WaitForSeconds(startDelay);
    StartBaselinePhase();
}

void SplineBenchmarker::StartBaselinePhase() {
    establishingBaseline = true;
    phaseStartTime = engine::Time::time();
}

void SplineBenchmarker::StartBenchmark() {
    establishingBaseline = false;
    benchmarkRunning = true;
    benchmarkFinished = false;
    // One clock reading serves both fields, so the flight's elapsed time starts at exactly zero.
    phaseStartTime = benchmarkStartTime = engine::Time::time();
}

int SplineBenchmarker::SampleWindow() const {
    const int target = engine::Application::targetFrameRate();
    // The window counts frames, not seconds. With no target rate set, 2 seconds give 2 * 60 = 120
    // samples, whatever the real rate is.
    return int(std::nearbyint(fpsSampleDuration * float(target > 0 ? target : 60)));
}

void SplineBenchmarker::Update() {
    const float now = engine::Time::time();
    // The unscaled delta keeps a changed time scale out of the measured rate; the phases
    // themselves run on Time::time().
    const float frameTime = engine::Time::unscaledDeltaTime();
    // A frame that took no measurable time counts as no rate rather than dividing by zero.
    currentFPS = frameTime > 0 ? 1.0f / frameTime : 0.0f;
    if (now - lastFPSUpdateTime >= fpsUpdateInterval) {
        displayedFPS = currentFPS;
        lastFPSUpdateTime = now;
    }
    // A negative window is raised to zero before the cast, which would otherwise turn it into a
    // huge size. A window of zero empties the queue each frame, and the baseline is then 0.
    const size_t window = size_t(std::max(SampleWindow(), 0));
    fpsSamples.push_back(currentFPS);
    while (fpsSamples.size() > window) fpsSamples.pop_front();

    if (establishingBaseline && now - phaseStartTime >= baselineDuration) {
        baselineFPS = fpsSamples.empty() ? 0.0f
                                         : std::accumulate(fpsSamples.begin(), fpsSamples.end(), 0.0f) / float(fpsSamples.size());
        // These replace the values set on the component. A baseline of 80 gives a threshold of 60
        // and a graph top of 160; a baseline of 0 gives a threshold of 0, below which no frame can
        // fall.
        outlierThreshold = 0.75f * baselineFPS;
        graphFpsMax = 2.0f * baselineFPS;
        // Control falls through to the flight code below, so this same frame is the first one
        // counted, at elapsed 0.
        StartBenchmark();
    }
    if (!benchmarkRunning) return;

    ++frameCount;
    const float elapsed = now - benchmarkStartTime;
    // A path of no duration is travelled at once.
    const float u = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    engine::render::SplineContainer* path = spline.Get();
    engine::Transform* camera = cameraTransform.Get();
    // The camera has not moved yet this frame, so the record holds the pose it was left in by the
    // previous step, while the path values belong to the current time.
    if (currentFPS < outlierThreshold) {
        FpsDropRecord r;
        r.timestamp = elapsed;
        const engine::render::Spline* first = path ? path->FirstSpline() : nullptr;
        r.curveIndex = first ? first->SplineToCurveT(u) : 0.0f;
        r.percentPath = u;
        r.fps = currentFPS;
        if (camera) {
            r.position = camera->position();
            r.direction = camera->forward();
        }
        fpsDropRecords.push_back(r);
    }
    // The frame that reaches the duration ends the run without moving the camera, which stays at
    // the last pose set before it.
    if (elapsed < duration) {
        if (path && camera) {
            const engine::Vector3 tangent = path->EvaluateTangent(u);
            // A tangent of almost no length gives no direction to look in, so the camera keeps its
            // rotation there.
            const engine::Quaternion look =
                tangent.sqrMagnitude() > 1e-12f ? engine::Quaternion::LookRotation(tangent) : camera->rotation();
            camera->SetPositionAndRotation(path->EvaluatePosition(u), look);
        }
    } else {
        FinishBenchmark(elapsed);
    }
}

void SplineBenchmarker::FinishBenchmark(float elapsed) {
    benchmarkRunning = false;
    benchmarkFinished = true;
    // Frames over time, not a mean of the sampled rates: 600 frames in 10 seconds give 60. Elapsed
    // is 0 when a path of no duration ends on its first frame.
    const float average = elapsed > 0 ? float(frameCount) / elapsed : 0.0f;
    std::string text = engine::Format("Benchmark complete. Frames: {0}, Time: {1:F2}s, Avg FPS: {2:F2}, Baseline: {3:F2}",
                                      frameCount, elapsed, average, baselineFPS);
    if (fpsDropRecords.empty()) {
        text += "\nNo significant FPS drops detected.";
    } else {
        text += "\n" + engine::Format("--- FPS Drops Below {0:F1} ({1:F1}) ---", outlierThreshold, 0.75f * baselineFPS);
        for (const auto& r : fpsDropRecords)
            text += "\n" + engine::Format("t={0:F2}s, p={1:F1}%, curveT={2:F2}, FPS: {3:F1}, Pos: {4}, Dir: {5}", r.timestamp,
                                          r.percentPath * 100.0f, r.curveIndex, r.fps, VectorText(r.position, "{0:F1}"),
                                          VectorText(r.direction.normalized(), "{0:F2}"));
    }
    summaryLog = text;
    engine::Debug::Log(summaryLog, this);
}

void SplineBenchmarker::OnGUI() {
    using engine::ui::GUI;
    using engine::ui::TextAnchor;
    const float width = float(engine::render::Screen::width()), height = float(engine::render::Screen::height());
    GUI::Label(engine::Rect(width / 2 - 100, 10, 200, 30), engine::Format("FPS: {0:F1}", displayedFPS),
               LabelStyle(24, engine::Color::white, TextAnchor::UpperCenter));
    if (fpsGraphEnabled) DrawGraph();
    if (benchmarkFinished && !summaryLog.empty()) {
        const engine::Rect box(10, height - 300, width - 20, 280);
        // The GUI colour is shared state; without putting it back, the dark tint of the box would
        // also fall on the text drawn over it.
        const engine::Color before = GUI::color();
        GUI::SetColor(engine::Color(0, 0, 0, 0.85f));
        GUI::Box(box, "");
        GUI::SetColor(before);
        auto style = LabelStyle(14, engine::Color(0, 1, 1, 1), TextAnchor::UpperLeft);
        style.wordWrap = true;
        style.padding = engine::ui::RectOffset(10, 10, 10, 10);
        GUI::Label(box, summaryLog, style);
    }
}

void SplineBenchmarker::DrawGraph() {
    using engine::ui::GUI;
    const size_t count = fpsSamples.size();
    // A line needs two points, and this also keeps the divisor of the step below above zero.
    if (count < 2) return;
    const float left = float(engine::render::Screen::width() / 2 - graphWidth / 2);
    const float bottom = float(graphHeight + 50);
    // The samples present share the full width, so the curve is squeezed together as the queue
    // fills: 100 samples on 400 pixels stand 4 apart.
    const float step = float(graphWidth) / float(count);
    // The graph's top; a baseline of no rate leaves the default top.
    const float top = graphFpsMax > 0 ? graphFpsMax : 120.0f;
    // Screen y grows downwards, so a higher rate is subtracted from the bottom. With height 100
    // the bottom is 150; 60 on a top of 120 lands at y = 100. Rates above the top are drawn on the
    // top edge.
    auto yOf = [&](float fps) { return bottom - std::clamp(fps, 0.0f, top) / top * float(graphHeight); };
    for (size_t i = 0; i + 1 < count; ++i)
        Drawing::DrawLine(engine::Vector2(left + step * float(i), yOf(fpsSamples[i])),
                          engine::Vector2(left + step * float(i + 1), yOf(fpsSamples[i + 1])), engine::Color(0, 1, 0, 1), 1);
    // Until a baseline is known the guide lines use 60, which puts them at 45, 60 and 75.
    const float reference = baselineFPS > 0 ? baselineFPS : 60.0f;
    const struct {
        float factor;
        // The 0.75 line marks the same share of the baseline as the drop threshold in Update, so
        // the two factors must change together.
        engine::Color colour;
    } lines[] = {{0.75f, engine::Color(1, 0, 0, 1)},
                 {1.0f, engine::Color(1, 0.92156863f, 0.015686275f, 1)},
                 {1.25f, engine::Color(0, 1, 1, 1)}};
    for (const auto& line : lines) {
        const float value = reference * line.factor;
        const float y = yOf(value);
        Drawing::DrawLine(engine::Vector2(left, y), engine::Vector2(left + float(graphWidth), y), line.colour, 1);
        GUI::Label(engine::Rect(left + float(graphWidth) + 6, y - 12, 100, 24), engine::Format("{0:F0} FPS", value),
                   LabelStyle(16, line.colour, engine::ui::TextAnchor::MiddleLeft));
    }
    GUI::Box(engine::Rect(left, 50, float(graphWidth), float(graphHeight)), "");
}

// Returns a reference to the stored pointer, so DrawLine can fill it on first use and later lines
// share the one texture.
std::shared_ptr<engine::render::Texture2D>& Drawing::_lineTex() {
    struct Holder {
        std::shared_ptr<engine::render::Texture2D> texture;
    };
    return engine::WorldStatic<Holder>().texture;
}

void Drawing::DrawLine(engine::Vector2 pointA, engine::Vector2 pointB, engine::Color color, float width) {
    using engine::ui::GUI;
    auto& texture = _lineTex();
    if (!texture) {
        texture = std::make_shared<engine::render::Texture2D>(1, 1);
        texture->SetPixel(0, 0, engine::Color::white);
        texture->Apply();
    }
    // Rotation and colour are shared GUI state; both are saved here and put back at the end so
    // that later drawing is not turned or tinted.
    const engine::Matrix4x4 matrix = GUI::matrix();
    const engine::Color colour = GUI::color();
    GUI::SetColor(color);
    const engine::Vector2 d = pointB - pointA;
    const float length = d.magnitude();
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. Points
    // that coincide skip the division.
    float angle = length < 1e-15f ? 0.0f : std::acos(std::clamp(d.x / length, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
    // acos yields only 0 to 180 degrees, so the sign comes from y. From (0, 0) to (1, -1) the
    // angle is 45, negated to -45, which points up the screen.
    if (pointA.y > pointB.y) angle = -angle;
    engine::ui::GUIUtility::RotateAroundPivot(angle, pointA);
    // Draws a level bar from pointA to the right; the rotated matrix swings its far end onto
    // pointB.
    GUI::DrawTexture(engine::Rect(pointA.x, pointA.y, length, width), texture);
    GUI::SetMatrix(matrix);
    GUI::SetColor(colour);
}

} // namespace Benchmarking

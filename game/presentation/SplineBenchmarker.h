#pragma once
// A development tool for a benchmark scene: flies a camera along a spline at a fixed pace,
// takes the frame rate of a baseline phase first, records every frame below three quarters
// of it with where on the path it happened, and shows a live counter, a frame-rate graph and
// a summary on screen (the immediate-mode GUI) and in the log. The game never uses it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/render/timeline/SplineContainer.h"
#include "engine/ui/GUI.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Benchmarking {

class SplineBenchmarker : public engine::Behaviour, public engine::ui::IOnGUI {
    ENGINE_COMPONENT(SplineBenchmarker)
public:
    struct FpsDropRecord {
        float timestamp = 0; // seconds since the benchmark started
        float curveIndex = 0; // curve index plus the position within it
        float percentPath = 0; // 0..1
        float fps = 0;
        engine::Vector3 position;
        engine::Vector3 direction;
    };

    engine::Ref<engine::Transform> cameraTransform;
    engine::Ref<engine::render::SplineContainer> spline;
    float duration = 10;
    float startDelay = 2;
    float baselineDuration = 2;
    bool fpsGraphEnabled = true;
    float fpsUpdateInterval = 0.1f;
    int graphWidth = 400;
    int graphHeight = 100;
    float fpsSampleDuration = 2;
    float outlierThreshold = 30;
    float graphFpsMax = 120;

    std::deque<float> fpsSamples;
    std::vector<FpsDropRecord> fpsDropRecords;
    float currentFPS = 0, displayedFPS = 0, lastFPSUpdateTime = 0, baselineFPS = 0, phaseStartTime = 0,
          benchmarkStartTime = 0;
    int frameCount = 0;
    bool establishingBaseline = false, benchmarkRunning = false, benchmarkFinished = false;
    std::string summaryLog;

    void Reflect(engine::FieldVisitor& v) override;

    void StartBaselinePhase();
    void StartBenchmark();
    // Samples kept for the graph and the baseline: the sample duration at the target frame
    // rate (60 when none is set), rounded half to even.
    int SampleWindow() const;

    void OnGUI() override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine DelayedBaseline();
    void FinishBenchmark(float elapsed);
    void DrawGraph();
};

// Straight lines in the immediate-mode GUI, drawn as a turned 1 x 1 white texture.
class Drawing {
public:
    static void DrawLine(engine::Vector2 pointA, engine::Vector2 pointB, engine::Color color, float width);

private:
    static std::shared_ptr<engine::render::Texture2D>& _lineTex();
};

} // namespace Benchmarking

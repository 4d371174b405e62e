#pragma once
// A polyline drawn as a strip: points in world or local space, a width along the line
// (the width curve over 0..1 times the multiplier) and a colour gradient along it.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine::render {

enum class LineTextureMode { Stretch = 0, Tile = 1, DistributePerSegment = 2, RepeatPerSegment = 3 };
enum class LineAlignment { View = 0, TransformZ = 1 };

class LineRenderer : public Renderer {
    ENGINE_COMPONENT(LineRenderer)
public:
    void Reflect(FieldVisitor& v) override;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // IndexOutOfRangeException outside 0..positionCount-1.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    // Sets the count to the list's size.
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& GetPositions() const { return positions_; }

    // Width at `t` in 0..1 along the line.
    float WidthAt(float t) const { return widthCurve.Evaluate(t) * widthMultiplier; }
    float startWidth() const { return WidthAt(0); }
    float endWidth() const { return WidthAt(1); }
    // Makes the curve a straight ramp between the two (the multiplier becomes 1).
    void SetWidths(float start, float end);
    Color startColor() const { return colorGradient.Evaluate(0); }
    Color endColor() const { return colorGradient.Evaluate(1); }

    // Box around the points (in the space they are given in), grown by half the widest width.
    Bounds localBounds() const override;

    bool useWorldSpace = true;
    bool loop = false;
    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve = AnimationCurve::Constant(0, 1, 1);
    Gradient colorGradient;
    int numCapVertices = 0;
    int numCornerVertices = 0;
    LineTextureMode textureMode = LineTextureMode::Stretch;
    LineAlignment alignment = LineAlignment::View;

private:
    std::vector<Vector3> positions_;
};

} // namespace engine::render

/*
 * Defines small value transforms for floats, 2D vectors and 3D vectors, each overriding Process
 * for its value type. Those with settings expose their public fields by name through
 * DefineParameters, so the strings there are the names a configuration has to use. They keep no
 * state between calls: a result depends on the value, the parameters and, for dead zones, the
 * input settings.
 */
#pragma once
// The built-in processors. Dead zones with a maximum of 0 use the input settings' defaults.
#include "engine/input/InputProcessor.h"

namespace engine::input {

// Multiplies without limiting the result: a factor of 3 turns 0.5 into 1.5. The default factor
// changes nothing.
class ScaleProcessor : public InputProcessorT<float> {
public:
    float factor = 1;
    float Process(float value, const InputControl*) override { return value * factor; }
    void DefineParameters(InputParameters& p) override { p.Add("factor", factor); }
};

class InvertProcessor : public InputProcessorT<float> {
public:
    float Process(float value, const InputControl*) override { return -value; }
};

// Limits a value to the range between two bounds, which may be given in either order.
class ClampProcessor : public InputProcessorT<float> {
public:
    // With both bounds left at 0 every ordinary input becomes 0, so at least one has to be set.
    float min = 0;
    float max = 0;
    float Process(float value, const InputControl*) override;
    void DefineParameters(InputParameters& p) override {
        p.Add("min", min);
        p.Add("max", max);
    }
};

// |value| below min reads 0, above max reads 1, and in between is rescaled to 0..1.
class AxisDeadzoneProcessor : public InputProcessorT<float> {
public:
    // Each limit falls back to the settings separately, so setting only min still uses the default
    // max. A lower limit of exactly 0 cannot be requested, because 0 selects the default.
    float min = 0;
    float max = 0;
    float Process(float value, const InputControl*) override;
    void DefineParameters(InputParameters& p) override {
        p.Add("min", min);
        p.Add("max", max);
    }
};

// Scales each axis by its own factor, so unequal factors also change the direction: (1, 1) with x
// = 2 becomes (2, 1).
class ScaleVector2Processor : public InputProcessorT<Vector2> {
public:
    float x = 1;
    float y = 1;
    Vector2 Process(Vector2 value, const InputControl*) override { return {value.x * x, value.y * y}; }
    void DefineParameters(InputParameters& p) override {
        p.Add("x", x);
        p.Add("y", y);
    }
};

// Flips the sign of the chosen axes. Both are on by default, so inverting only Y means setting
// invertX to false: (0.5, 1) then becomes (0.5, -1).
class InvertVector2Processor : public InputProcessorT<Vector2> {
public:
    bool invertX = true;
    bool invertY = true;
    Vector2 Process(Vector2 value, const InputControl*) override {
        return {invertX ? -value.x : value.x, invertY ? -value.y : value.y};
    }
    void DefineParameters(InputParameters& p) override {
        p.Add("invertX", invertX);
        p.Add("invertY", invertY);
    }
};

// Keeps the direction and discards the length, so (3, 4) becomes (0.6, 0.8) and a half-tilted
// stick reads like a full one.
class NormalizeVector2Processor : public InputProcessorT<Vector2> {
public:
    Vector2 Process(Vector2 value, const InputControl*) override { return value.normalized(); }
};

// Radial dead zone: vectors shorter than min become zero; lengths from min to max are
// rescaled to 0..1 (longer ones to 1), the direction kept.
class StickDeadzoneProcessor : public InputProcessorT<Vector2> {
public:
    // The limits apply to the vector's length, not to each axis, and each falls back to the
    // settings when it is not positive.
    float min = 0;
    float max = 0;
    Vector2 Process(Vector2 value, const InputControl* control) override;
    void DefineParameters(InputParameters& p) override {
        p.Add("min", min);
        p.Add("max", max);
    }
};

// The three-axis form of the scaling above; a factor of 0 removes its axis.
class ScaleVector3Processor : public InputProcessorT<Vector3> {
public:
    float x = 1;
    float y = 1;
    float z = 1;
    Vector3 Process(Vector3 value, const InputControl*) override { return {value.x * x, value.y * y, value.z * z}; }
    void DefineParameters(InputParameters& p) override {
        p.Add("x", x);
        p.Add("y", y);
        p.Add("z", z);
    }
};

// Negates all three axes unless a flag is turned off; with invertY false, (1, 2, 3) becomes (-1,
// 2, -3).
class InvertVector3Processor : public InputProcessorT<Vector3> {
public:
    bool invertX = true;
    bool invertY = true;
    bool invertZ = true;
    Vector3 Process(Vector3 value, const InputControl*) override {
        return {invertX ? -value.x : value.x, invertY ? -value.y : value.y, invertZ ? -value.z : value.z};
    }
    void DefineParameters(InputParameters& p) override {
        p.Add("invertX", invertX);
        p.Add("invertY", invertY);
        p.Add("invertZ", invertZ);
    }
};

} // namespace engine::input

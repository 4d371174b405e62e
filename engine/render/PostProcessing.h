#pragma once
// Post-processing volumes as data. A profile holds effect overrides (vignette, chromatic
// aberration, bloom, colour adjustments); each parameter counts only when its override
// is set. A volume applies its profile with a weight, globally or inside its box (fading
// over blendDistance outside it). The stack at a point starts from the effects' defaults
// and blends the volumes in ascending priority (equal priorities in the order the volumes
// were enabled), each overridden parameter moving toward the volume's value by its weight.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::render {

template <class T>
struct VolumeParameter {
    T value{};
    bool overrideState = false;
    VolumeParameter() = default;
    explicit VolumeParameter(T v) : value(v) {}
    void Override(T v) {
        value = v;
        overrideState = true;
    }
    operator T() const { return value; }
};
using FloatParameter = VolumeParameter<float>;
using ColorParameter = VolumeParameter<Color>;
using BoolParameter = VolumeParameter<bool>;

class VolumeParameterVisitor {
public:
    virtual ~VolumeParameterVisitor() = default;
    virtual void operator()(const char* name, FloatParameter& p) = 0;
    virtual void operator()(const char* name, ColorParameter& p) = 0;
    virtual void operator()(const char* name, BoolParameter& p) = 0;
};

class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    bool active = true;
    virtual const char* typeName() const = 0;
    virtual void Parameters(VolumeParameterVisitor& v) = 0;
    virtual std::unique_ptr<VolumeComponent> Clone() const = 0;
};

template <class Derived>
class VolumeComponentOf : public VolumeComponent {
public:
    std::unique_ptr<VolumeComponent> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class Vignette : public VolumeComponentOf<Vignette> {
public:
    const char* typeName() const override { return "Vignette"; }
    void Parameters(VolumeParameterVisitor& v) override;
    ColorParameter color{Color::black};
    FloatParameter intensity{0.0f};
    FloatParameter smoothness{0.2f};
    BoolParameter rounded{false};
};

class ChromaticAberration : public VolumeComponentOf<ChromaticAberration> {
public:
    const char* typeName() const override { return "ChromaticAberration"; }
    void Parameters(VolumeParameterVisitor& v) override;
    FloatParameter intensity{0.0f};
};

class Bloom : public VolumeComponentOf<Bloom> {
public:
    const char* typeName() const override { return "Bloom"; }
    void Parameters(VolumeParameterVisitor& v) override;
    FloatParameter threshold{0.9f};
    FloatParameter intensity{0.0f};
    ColorParameter tint{Color::white};
};

class ColorAdjustments : public VolumeComponentOf<ColorAdjustments> {
public:
    const char* typeName() const override { return "ColorAdjustments"; }
    void Parameters(VolumeParameterVisitor& v) override;
    FloatParameter postExposure{0.0f};
    FloatParameter contrast{0.0f};
    ColorParameter colorFilter{Color::white};
    FloatParameter saturation{0.0f};
};

class VolumeProfile {
public:
    VolumeProfile() = default;
    VolumeProfile(const VolumeProfile& other);
    VolumeProfile& operator=(const VolumeProfile& other);

    std::string name;
    std::string assetPath;

    template <class T>
    bool TryGet(T*& out) const {
        for (auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                out = typed;
                return true;
            }
        out = nullptr;
        return false;
    }
    template <class T>
    bool Has() const {
        T* found = nullptr;
        return TryGet(found);
    }
    // The existing override of that type, else a new one.
    template <class T>
    T* Add() {
        T* found = nullptr;
        if (TryGet(found)) return found;
        components_.push_back(std::make_unique<T>());
        return static_cast<T*>(components_.back().get());
    }
    template <class T>
    void Remove() {
        std::erase_if(components_, [](auto& c) { return dynamic_cast<T*>(c.get()) != nullptr; });
    }
    const std::vector<std::unique_ptr<VolumeComponent>>& components() const { return components_; }
    // A fresh override by type name ("Vignette"); null for a name no effect has.
    static std::unique_ptr<VolumeComponent> CreateComponent(const std::string& typeName);
    void AddComponent(std::unique_ptr<VolumeComponent> component) { components_.push_back(std::move(component)); }

private:
    std::vector<std::unique_ptr<VolumeComponent>> components_;
};

class Volume : public Behaviour {
    ENGINE_COMPONENT(Volume)
public:
    void Reflect(FieldVisitor& v) override;

    bool isGlobal = true;
    // Kept in 0..1 when read.
    float weight = 1.0f;
    float priority = 0.0f;
    float blendDistance = 0.0f;
    // The box of a local volume, centred on the transform, in world units.
    Vector3 size{1, 1, 1};

    std::shared_ptr<VolumeProfile> sharedProfile;
    // This volume's own profile: the shared one is copied on first read.
    std::shared_ptr<VolumeProfile> profile();
    // How much this volume counts at a point (weight times the distance fade).
    float InfluenceAt(Vector3 position) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ownProfile_ = false;
};

// The blended result of the enabled volumes at a point.
class VolumeStack {
public:
    template <class T>
    const T& Get() const {
        for (auto& c : components_)
            if (auto* typed = dynamic_cast<const T*>(c.get())) return *typed;
        static const T none;
        return none;
    }
    const std::vector<std::unique_ptr<VolumeComponent>>& components() const { return components_; }

private:
    friend class VolumeManager;
    std::vector<std::unique_ptr<VolumeComponent>> components_;
};

class VolumeManager {
public:
    // The enabled volumes of the current world, in the order they were enabled.
    static std::vector<Volume*> volumes();
    static VolumeStack Evaluate(Vector3 position);
};

} // namespace engine::render

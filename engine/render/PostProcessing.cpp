/*
 * Blends post-processing volumes into one set of effect settings for a point. Volumes enter a
 * registry when enabled and leave it when disabled; Evaluate sorts them by priority, asks each for
 * its influence at the point and mixes the active overrides of its profile into a stack of default
 * effects. The mixing goes through the Parameters methods, which let two components of one type be
 * walked in step without knowing their fields.
 */
#include "engine/render/PostProcessing.h"

#include "engine/math/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

// The visiting order must be the same for each instance, because BlendInto pairs parameters by
// their position within a kind, not by name.
void Vignette::Parameters(VolumeParameterVisitor& v) {
    v("color", color);
    v("intensity", intensity);
    v("smoothness", smoothness);
    v("rounded", rounded);
}

void ChromaticAberration::Parameters(VolumeParameterVisitor& v) { v("intensity", intensity); }

void Bloom::Parameters(VolumeParameterVisitor& v) {
    v("threshold", threshold);
    v("intensity", intensity);
    v("tint", tint);
}

void ColorAdjustments::Parameters(VolumeParameterVisitor& v) {
    v("postExposure", postExposure);
    v("contrast", contrast);
    v("colorFilter", colorFilter);
    v("saturation", saturation);
}

// Components are held by unique_ptr, so each is cloned and the two profiles share no parameters.
VolumeProfile::VolumeProfile(const VolumeProfile& other) : name(other.name) {
    for (auto& c : other.components_) components_.push_back(c->Clone());
}

VolumeProfile& VolumeProfile::operator=(const VolumeProfile& other) {
    // Without this check, clear() would destroy the very components about to be cloned.
    if (this == &other) return *this;
    name = other.name;
    assetPath = other.assetPath;
    components_.clear();
    for (auto& c : other.components_) components_.push_back(c->Clone());
    return *this;
}

std::unique_ptr<VolumeComponent> VolumeProfile::CreateComponent(const std::string& typeName) {
    if (typeName == "Vignette") return std::make_unique<Vignette>();
    if (typeName == "ChromaticAberration") return std::make_unique<ChromaticAberration>();
    if (typeName == "Bloom") return std::make_unique<Bloom>();
    if (typeName == "ColorAdjustments") return std::make_unique<ColorAdjustments>();
    return nullptr;
}

// The copy replaces sharedProfile itself, so Evaluate picks up changes made through the returned
// profile, while other volumes keep the original. With no profile set, an empty one is created.
std::shared_ptr<VolumeProfile> Volume::profile() {
    if (!ownProfile_) {
        sharedProfile = sharedProfile ? std::make_shared<VolumeProfile>(*sharedProfile) : std::make_shared<VolumeProfile>();
        ownProfile_ = true;
    }
    return sharedProfile;
}

float Volume::InfluenceAt(Vector3 position) const {
    float w = std::clamp(weight, 0.0f, 1.0f);
    if (isGlobal) return w;
    const Transform* t = transform();
    // Only the position is subtracted, so the box stays aligned to the world axes whatever the
    // transform's rotation or scale.
    Vector3 local = t ? position - t->position() : position;
    // Distance outside the box, per axis.
    Vector3 half = size * 0.5f;
    Vector3 out(std::max(0.0f, std::fabs(local.x) - half.x), std::max(0.0f, std::fabs(local.y) - half.y),
                std::max(0.0f, std::fabs(local.z) - half.z));
    float distance = out.magnitude();
    if (distance <= 0) return w;
    // Also covers a blendDistance of 0, so the division below never has a zero divisor.
    if (distance >= blendDistance) return 0.0f;
    // With size.x 2, a point 2 units away along x is 1 outside the box; a blendDistance of 4 then
    // gives 0.75 of the weight.
    return w * (1.0f - distance / blendDistance);
}

namespace {

struct Registry {
    std::vector<Ref<Volume>> enabled;
};

Registry& State() { return WorldStatic<Registry>(); }

// Lists a component's parameters so two of the same type can be walked in step.
struct Collect : VolumeParameterVisitor {
    std::vector<FloatParameter*> floats;
    std::vector<ColorParameter*> colors;
    std::vector<BoolParameter*> bools;
    void operator()(const char*, FloatParameter& p) override { floats.push_back(&p); }
    void operator()(const char*, ColorParameter& p) override { colors.push_back(&p); }
    void operator()(const char*, BoolParameter& p) override { bools.push_back(&p); }
};

// Both components must be of the same type, since b's lists are indexed by the sizes of a's.
void BlendInto(VolumeComponent& into, VolumeComponent& from, float t) {
    Collect a, b;
    into.Parameters(a);
    from.Parameters(b);
    for (size_t i = 0; i < a.floats.size(); ++i)
        if (b.floats[i]->overrideState) {
            // Starts from what earlier volumes left: 0 blended toward 1 at t 0.5 gives 0.5, and a
            // second volume at 0.5 gives 0.75.
            a.floats[i]->value = Mathf::Lerp(a.floats[i]->value, b.floats[i]->value, t);
            a.floats[i]->overrideState = true;
        }
    for (size_t i = 0; i < a.colors.size(); ++i)
        if (b.colors[i]->overrideState) {
            a.colors[i]->value = Color::Lerp(a.colors[i]->value, b.colors[i]->value, t);
            a.colors[i]->overrideState = true;
        }
    // A bool has no halfway value, so it switches fully at any positive influence.
    for (size_t i = 0; i < a.bools.size(); ++i)
        if (b.bools[i]->overrideState && t > 0) {
            a.bools[i]->value = b.bools[i]->value;
            a.bools[i]->overrideState = true;
        }
}

} // namespace

void Volume::OnEnable() { State().enabled.emplace_back(this); }

void Volume::OnDisable() {
    // Entries whose reference no longer holds a volume are dropped in the same pass.
    std::erase_if(State().enabled, [this](const Ref<Volume>& v) { return !v || v.Get() == this; });
}

std::vector<Volume*> VolumeManager::volumes() {
    std::vector<Volume*> out;
    for (auto& v : State().enabled)
        if (auto* volume = v.Get()) out.push_back(volume);
    return out;
}

VolumeStack VolumeManager::Evaluate(Vector3 position) {
    VolumeStack stack;
    // Each name must be one CreateComponent knows, as the loop below dereferences every target.
    for (const char* type : {"Vignette", "ChromaticAberration", "Bloom", "ColorAdjustments"})
        stack.components_.push_back(VolumeProfile::CreateComponent(type));
    auto list = volumes();
    // Later volumes have the last say, so higher priorities go last; the stable sort keeps
    // enabling order among equals.
    std::stable_sort(list.begin(), list.end(), [](Volume* a, Volume* b) { return a->priority < b->priority; });
    for (Volume* volume : list) {
        if (!volume->sharedProfile) continue;
        float t = volume->InfluenceAt(position);
        if (t <= 0) continue;
        for (auto& override : volume->sharedProfile->components()) {
            if (!override->active) continue;
            for (auto& target : stack.components_)
                if (std::string_view(target->typeName()) == override->typeName()) BlendInto(*target, *override, t);
        }
    }
    return stack;
}

} // namespace engine::render

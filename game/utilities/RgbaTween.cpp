/*
 * Tweens the colour or alpha of sprite renderers, UI graphics, canvas groups and materials with
 * routines on the host. A start wraps its target in a ColorTarget, refuses a dead one with a
 * warning, and goes through StartTween, which starts the routine and records it in a registry
 * keyed by target. The routine itself comes from Build, which works out the goal from the colour
 * found when it is called. The stops look the target up in the same registry: a soft stop replaces
 * the tween with one of SOFT_STOP_TIME towards the recorded colour, a forced stop leaves the
 * colour where it stands.
 */
#include "game/utilities/RgbaTween.h"

#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/utilities/Static.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <typeinfo>
#include <utility>

using engine::Color;
using engine::Coroutine;
using engine::Routine;

namespace {

// Compares the squared distance over all four channels with the squared tolerance, which saves a
// square root. In an RGB morph the goal carries the current alpha, so the alpha term is 0 and only
// the colour decides.
bool Same(Color a, Color b) {
    const Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < Orvane::Utilities::RoutineTween::kSquaredTolerance;
}

// One colour target: a sprite renderer, a UI graphic, a canvas group or a material.
struct ColorTarget {
    // The Of overloads fill at most one of these four. They are checked handles rather than
    // owners, so a running tween does not keep its target alive and each access has to look again.
    engine::Ref<engine::render::SpriteRenderer> sprite;
    engine::Ref<engine::ui::Graphic> graphic;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    std::weak_ptr<engine::render::Material> material;
    // Needed because an expired weak_ptr looks the same as one never set: without the flag a dead
    // material could not be told from an empty target, and Key would put it among the objects.
    bool isMaterial = false;

    bool Alive() const {
        if (isMaterial) return !material.expired();
        return sprite.IsAlive() || graphic.IsAlive() || canvasGroup.IsAlive();
    }
    Color Get() const {
        if (auto* s = sprite.Get()) return s->color;
        if (auto* g = graphic.Get()) return g->color();
        // A canvas group has no colour of its own, so it reads as white with its alpha. Set is the
        // counterpart and writes back the alpha alone.
        if (auto* c = canvasGroup.Get()) return Color(1, 1, 1, c->alpha());
        if (auto m = material.lock()) return m->color();
        engine::Debug::LogWarning("This type is not implemented!");
        // Reached only when nothing is alive. The starters check Alive before they read a colour,
        // and Build does so again.
        return Color(1, 0, 1, 1);
    }
    void Set(Color value) const {
        if (auto* s = sprite.Get()) {
            s->color = value;
        } else if (auto* g = graphic.Get()) {
            g->SetColor(value);
        } else if (auto* c = canvasGroup.Get()) {
            c->SetAlpha(value.a);
        } else if (auto m = material.lock()) {
            m->SetColor(value);
        } else {
            engine::Debug::LogWarning("This type is not implemented!");
        }
    }
    std::string Name() const {
        if (auto* s = sprite.Get()) return s->gameObject()->name();
        if (auto* g = graphic.Get()) return g->gameObject()->name();
        if (auto* c = canvasGroup.Get()) return c->gameObject()->name();
        if (auto m = material.lock()) return m->name;
        return {};
    }
    // Objects by instance id; materials by their address, while they live.
    std::pair<int, std::intptr_t> Key() const {
        // The leading 1 keeps materials apart from objects, which use 0, so an address that
        // happens to equal an instance id cannot hit the wrong entry. The address serves as a
        // number only; the lock is released at once.
        if (isMaterial) return {1, reinterpret_cast<std::intptr_t>(material.lock().get())};
        if (auto* s = sprite.Get()) return {0, s->GetInstanceID()};
        if (auto* g = graphic.Get()) return {0, g->GetInstanceID()};
        if (auto* c = canvasGroup.Get()) return {0, c->GetInstanceID()};
        // An empty or dead object target falls to this shared key, and a dead material to {1, 0}.
        // The stops therefore test Alive before they look a key up.
        return {0, 0};
    }
};

ColorTarget Of(engine::render::SpriteRenderer* spriteRenderer) {
    ColorTarget t;
    t.sprite = spriteRenderer;
    return t;
}
ColorTarget Of(engine::ui::Graphic* graphic) {
    ColorTarget t;
    t.graphic = graphic;
    return t;
}
ColorTarget Of(engine::ui::CanvasGroup* group) {
    ColorTarget t;
    t.canvasGroup = group;
    return t;
}
ColorTarget Of(const RgbaTween::Material& material) {
    ColorTarget t;
    t.material = material;
    t.isMaterial = true;
    return t;
}
// Picks the kind at run time for callers that hold only a base pointer. The null test must come
// before typeid, which throws on a dereferenced null pointer. A null or an object of another kind
// gives an empty target, which is not Alive, so a stop on it warns and does nothing.
ColorTarget Of(engine::Object* object) {
    // The sprite renderer and the canvas group as exact kinds, the graphics with theirs.
    if (object && typeid(*object) == typeid(engine::render::SpriteRenderer))
        return Of(static_cast<engine::render::SpriteRenderer*>(object));
    if (auto* g = dynamic_cast<engine::ui::Graphic*>(object)) return Of(g);
    if (auto* c = dynamic_cast<engine::ui::CanvasGroup*>(object)) return Of(c);
    return {};
}

// What the stops need to know about a tween. originalColor is the colour read just before the
// start and is carried over through a soft stop.
struct Entry {
    Coroutine coroutine;
    Color originalColor;
    Color targetColor;
    float animationTime = 0;
    RgbaTween::Ease interpolation = RgbaTween::Ease::Linear;
    RgbaTween::EndAction endAction;
};

using Registry = std::map<std::pair<int, std::intptr_t>, Entry>;
Registry& _TweenValues() {
    // The local Holder gives the map a type of its own, so this registry is not mixed up with
    // another WorldStatic that happens to use the same map type.
    struct Holder {
        Registry map;
    };
    return engine::WorldStatic<Holder>().map;
}

// Each lambda holds its own copy of the target, because the routine goes on after this call has
// returned. The first one is the loop's condition and lets it notice that the target has died.
Routine MorphRgbaCoroutine(ColorTarget target, Color color, float time, RgbaTween::Ease ease) {
    return Orvane::Utilities::RoutineTween::StepLoopWhile(
        [target] { return target.Alive(); }, color, time, ease, [target] { return target.Get(); },
        [target](Color c) { target.Set(c); }, Orvane::Utilities::RoutineTween::NoFirst{}, Orvane::Utilities::RoutineTween::NoLast{}, Orvane::Utilities::RoutineTween::LinearBlend{});
}

enum class Morph { Alpha, RGB, RGBA };

// The colour a tween heads for, from the current colour `c`.
Color Goal(Morph morph, Color c, Color requested) {
    switch (morph) {
    case Morph::Alpha: return Color(c.r, c.g, c.b, requested.a);
    case Morph::RGB: return Color(requested.r, requested.g, requested.b, c.a);
    case Morph::RGBA: break;
    }
    return requested;
}

// The builders: none when already there.
std::optional<Routine> Build(Morph morph, ColorTarget target, Color requested, float time, RgbaTween::Ease ease) {
    // The target may have died between the start and this call, so the check made by the starter
    // is repeated before the colour is read.
    if (!target.Alive()) return std::nullopt;
    const Color c = target.Get();
    const Color goal = Goal(morph, c, requested);
    switch (morph) {
    case Morph::Alpha:
        // An exact comparison without a warning, unlike the two cases below: even a tiny
        // difference in alpha still gets a tween, which brings it to the requested value.
        if (c.a == requested.a) return std::nullopt;
        break;
    case Morph::RGB:
        if (Same(c, goal)) {
            engine::Debug::LogWarning("Component has already the color <b>" + goal.ToString() + "</b>.");
            return std::nullopt;
        }
        break;
    case Morph::RGBA:
        if (Same(c, goal)) {
            engine::Debug::LogWarning("Component has already the color and the alpha of <b>" + goal.ToString() + "</b>.");
            return std::nullopt;
        }
        break;
    }
    return MorphRgbaCoroutine(target, goal, time, ease);
}

// The caller must have checked that the target is alive. The colour is read before the routine
// starts, so the entry records the state from before the tween. Build runs inside the routine's
// wrapper and takes the goal from the colour it finds then.
Coroutine StartTween(Morph morph, ColorTarget target, Color requested, float time, RgbaTween::Ease ease,
                     RgbaTween::EndAction endAction) {
    const Color start = target.Get();
    Coroutine handle = Orvane::Utilities::RoutineTween::StartOnHost(Orvane::Utilities::RoutineTween::Outer(
        [=] { return Build(morph, target, requested, time, ease); }, endAction,
        std::function<bool()>([target] { return target.Alive(); })));
    // The end action is moved only here, after the wrapper above was given it; moving it earlier
    // would hand on an empty one. A later start on the same target overwrites this entry, so the
    // stops act on the newest handle.
    _TweenValues()[target.Key()] = Entry{handle, start, Goal(morph, start, requested), time, ease, std::move(endAction)};
    return handle;
}

template <class T>
Coroutine StartFade(T target, const char* kind, RgbaTween::FadeMode mode, float time, RgbaTween::Ease ease,
                    RgbaTween::EndAction endAction) {
    ColorTarget t = Of(target);
    if (!t.Alive()) {
        engine::Debug::LogWarning(std::string(kind) + " not assigned. Tween cancelled.");
        return {};
    }
    // Only Out heads for 0; any other mode heads for 1. The zero colour channels passed below are
    // fillers, since the Alpha morph takes them from the target.
    const float alpha = mode == RgbaTween::FadeMode::Out ? 0.0f : 1.0f;
    return StartTween(Morph::Alpha, t, Color(0, 0, 0, alpha), time, ease, std::move(endAction));
}

// Serves both recolours; the morph decides whether the requested alpha counts. A dead target gets
// a warning and an unset handle, and nothing is put in the registry.
template <class T>
Coroutine StartRecolor(Morph morph, T target, const char* parameter, Color color, float time, RgbaTween::Ease ease,
                       RgbaTween::EndAction endAction) {
    ColorTarget t = Of(target);
    if (!t.Alive()) {
        engine::Debug::LogWarning(std::string(parameter) + " <b>is null</b>.");
        return {};
    }
    return StartTween(morph, t, color, time, ease, std::move(endAction));
}

void WarnMissingEntry() { engine::Debug::LogWarning("Trying to stop an <b>non-existent</b> tween"); }

// Does nothing without a host or with an unset handle, so the stops can call it for any entry.
void StopOnHost(const Coroutine& handle) {
    if (auto* host = Static::Host(); host && handle) host->StopCoroutine(handle);
}

// Ends the running tween and lets the colour travel on to the recorded target. The morph is RGB,
// so the alpha stays where the stop caught it: a tween to (1, 0, 0, 1) stopped at alpha 0.3 goes
// on to (1, 0, 0, 0.3). The end action given at the start is not carried over; a log line takes
// its place.
Coroutine SoftStop(const ColorTarget& target) {
    Registry& registry = _TweenValues();
    auto it = target.Alive() ? registry.find(target.Key()) : registry.end();
    if (it == registry.end()) {
        WarnMissingEntry();
        return {};
    }
    StopOnHost(it->second.coroutine);
    // A copy, because the entry is overwritten below while its colours are still needed, both by
    // the new entry and by the routine.
    const Entry old = it->second;
    // The name is taken now, while the target is known to be alive, so the message can still name
    // it later.
    const std::string name = target.Name();
    RgbaTween::EndAction finished = [name] { engine::Debug::Log("Rgba <b>soft stop</b> finished for " + name); };
    Coroutine handle = Orvane::Utilities::RoutineTween::StartOnHost(Orvane::Utilities::RoutineTween::Outer(
        [=] { return Build(Morph::RGB, target, old.targetColor, RgbaTween::SOFT_STOP_TIME, RgbaTween::Ease::Linear); },
        finished, std::function<bool()>([target] { return target.Alive(); })));
    // The target colour is recorded again unchanged, so a second soft stop heads for the same
    // colour.
    registry[target.Key()] =
        Entry{handle, old.originalColor, old.targetColor, RgbaTween::SOFT_STOP_TIME, RgbaTween::Ease::Linear, finished};
    return handle;
}

// Neither finishes the tween nor restores the original colour, and calls no end action itself.
// With the entry gone, another stop on the same target only warns.
void ForcedStop(const ColorTarget& target) {
    Registry& registry = _TweenValues();
    auto it = target.Alive() ? registry.find(target.Key()) : registry.end();
    if (it == registry.end()) {
        WarnMissingEntry();
        return;
    }
    // Must come before the erase, which destroys the entry holding the handle.
    StopOnHost(it->second.coroutine);
    registry.erase(it);
}

} // namespace

// clang-format off
Coroutine RgbaTween::Fade(engine::render::SpriteRenderer* spriteRenderer, FadeMode m, float t, Ease e, EndAction a) { return StartFade(spriteRenderer, "engine::render::SpriteRenderer", m, t, e, std::move(a)); }
// The cast lets images, raw images and texts share one path as graphics. A null pointer stays null
// through it and is judged by the check in StartFade.
Coroutine RgbaTween::Fade(engine::ui::Image* image, FadeMode m, float t, Ease e, EndAction a) { return StartFade(static_cast<engine::ui::Graphic*>(image), "engine::ui::Image", m, t, e, std::move(a)); }
Coroutine RgbaTween::Fade(engine::ui::RawImage* rawImage, FadeMode m, float t, Ease e, EndAction a) { return StartFade(static_cast<engine::ui::Graphic*>(rawImage), "engine::ui::RawImage", m, t, e, std::move(a)); }
Coroutine RgbaTween::Fade(engine::ui::TextComponent* text, FadeMode m, float t, Ease e, EndAction a) { return StartFade(static_cast<engine::ui::Graphic*>(text), "engine::ui::TextComponent", m, t, e, std::move(a)); }
// The material is held weakly by the tween, so the caller or a renderer has to keep it alive for
// as long as it should run.
Coroutine RgbaTween::Fade(const Material& material, FadeMode m, float t, Ease e, EndAction a) { return StartFade(material, "engine::render::Material", m, t, e, std::move(a)); }
Coroutine RgbaTween::Fade(engine::ui::CanvasGroup* canvasGroup, FadeMode m, float t, Ease e, EndAction a) { return StartFade(canvasGroup, "engine::ui::CanvasGroup", m, t, e, std::move(a)); }

Coroutine RgbaTween::Recolor(engine::render::SpriteRenderer* spriteRenderer, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, spriteRenderer, "spriteRenderer", c, t, e, std::move(a)); }
Coroutine RgbaTween::Recolor(engine::ui::Image* image, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, static_cast<engine::ui::Graphic*>(image), "image", c, t, e, std::move(a)); }
Coroutine RgbaTween::Recolor(engine::ui::RawImage* rawImage, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, static_cast<engine::ui::Graphic*>(rawImage), "rawImage", c, t, e, std::move(a)); }
Coroutine RgbaTween::Recolor(engine::ui::TextComponent* text, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, static_cast<engine::ui::Graphic*>(text), "text", c, t, e, std::move(a)); }
Coroutine RgbaTween::Recolor(const Material& material, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, material, "material", c, t, e, std::move(a)); }
// A canvas group takes only the alpha, and an RGB morph keeps that, so this tween runs without
// changing the group.
Coroutine RgbaTween::Recolor(engine::ui::CanvasGroup* canvasGroup, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGB, canvasGroup, "canvasGroup", c, t, e, std::move(a)); }

Coroutine RgbaTween::RecolorWithAlpha(engine::render::SpriteRenderer* spriteRenderer, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, spriteRenderer, "spriteRenderer", c, t, e, std::move(a)); }
Coroutine RgbaTween::RecolorWithAlpha(engine::ui::Image* image, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, static_cast<engine::ui::Graphic*>(image), "image", c, t, e, std::move(a)); }
Coroutine RgbaTween::RecolorWithAlpha(engine::ui::RawImage* rawImage, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, static_cast<engine::ui::Graphic*>(rawImage), "rawImage", c, t, e, std::move(a)); }
Coroutine RgbaTween::RecolorWithAlpha(engine::ui::TextComponent* text, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, static_cast<engine::ui::Graphic*>(text), "text", c, t, e, std::move(a)); }
Coroutine RgbaTween::RecolorWithAlpha(const Material& material, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, material, "material", c, t, e, std::move(a)); }
// Only the alpha shows on a canvas group, but the test for being there already compares with
// white: a request for another colour starts a tween even if the alpha matches.
Coroutine RgbaTween::RecolorWithAlpha(engine::ui::CanvasGroup* canvasGroup, Color c, float t, Ease e, EndAction a) { return StartRecolor(Morph::RGBA, canvasGroup, "canvasGroup", c, t, e, std::move(a)); }

Coroutine RgbaTween::StopColorTween(engine::render::SpriteRenderer* spriteRenderer) { return SoftStop(Of(spriteRenderer)); }
// The registry key is the component's own instance id, so the tween is found whichever overload or
// pointer type started it.
Coroutine RgbaTween::StopColorTween(engine::ui::Image* image) { return SoftStop(Of(static_cast<engine::ui::Graphic*>(image))); }
Coroutine RgbaTween::StopColorTween(engine::ui::RawImage* rawImage) { return SoftStop(Of(static_cast<engine::ui::Graphic*>(rawImage))); }
Coroutine RgbaTween::StopColorTween(engine::ui::TextComponent* text) { return SoftStop(Of(static_cast<engine::ui::Graphic*>(text))); }
Coroutine RgbaTween::StopColorTween(const Material& material) { return SoftStop(Of(material)); }
Coroutine RgbaTween::StopColorTween(engine::ui::CanvasGroup* canvasGroup) { return SoftStop(Of(canvasGroup)); }
void RgbaTween::ForcedStopColorTween(engine::render::SpriteRenderer* spriteRenderer) { ForcedStop(Of(spriteRenderer)); }
void RgbaTween::ForcedStopColorTween(engine::ui::Image* image) { ForcedStop(Of(static_cast<engine::ui::Graphic*>(image))); }
void RgbaTween::ForcedStopColorTween(engine::ui::RawImage* rawImage) { ForcedStop(Of(static_cast<engine::ui::Graphic*>(rawImage))); }
void RgbaTween::ForcedStopColorTween(engine::ui::TextComponent* text) { ForcedStop(Of(static_cast<engine::ui::Graphic*>(text))); }
void RgbaTween::ForcedStopColorTween(const Material& material) { ForcedStop(Of(material)); }
void RgbaTween::ForcedStopColorTween(engine::ui::CanvasGroup* canvasGroup) { ForcedStop(Of(canvasGroup)); }
// clang-format on

Coroutine RgbaTween::DoSoftStop(engine::Object* target) { return SoftStop(Of(target)); }
Coroutine RgbaTween::DoSoftStop(const Material& material) { return SoftStop(Of(material)); }
// The static type is the base class, so this goes through the overload of Of that looks at the
// run-time type. It reaches the same entry as the typed overloads.
void RgbaTween::DoForcedStop(engine::Object* target) { ForcedStop(Of(target)); }
void RgbaTween::DoForcedStop(const Material& material) { ForcedStop(Of(material)); }

// Counts registry entries, one per target however often it was started. An entry is not removed
// when its tween runs out; a forced stop erases it.
std::int32_t RgbaTween::ActiveTweens() { return static_cast<std::int32_t>(_TweenValues().size()); }

// Sums the channel distances to both ends and answers the share that lies behind. From (0, 0, 0,
// 1) to (1, 1, 1, 1) at (0.25, 0.25, 0.25, 1), d1 is 0.75 and d2 is 2.25, which gives 0.25. If all
// three colours are equal the answer is 0 instead of a division by zero.
float RgbaTween::GetColorInterpolationStep(Color initialColor, Color finalColor, Color interpolatedColor) {
    float d1 = 0, d2 = 0;
    for (int i = 0; i < 4; ++i) {
        d1 += std::abs(initialColor[i] - interpolatedColor[i]);
        d2 += std::abs(finalColor[i] - interpolatedColor[i]);
    }
    return d1 + d2 == 0 ? 0.0f : d1 / (d1 + d2);
}

// Averages the clamped progress of the four channels, so a value beyond either end counts as 0 or
// 1 in its channel.
float RgbaTween::InverseLerpColor(Color a, Color b, Color value) {
    float sum = 0;
    for (int i = 0; i < 4; ++i) {
        // Skipping equal ends avoids a division by zero. Such a channel adds nothing but keeps its
        // quarter of the weight: from (0, 0, 0, 1) to (1, 1, 1, 1), the end colour gives 0.75.
        if (a[i] == b[i]) continue;
        sum += std::clamp((value[i] - a[i]) / (b[i] - a[i]), 0.0f, 1.0f);
    }
    return sum * 0.25f;
}

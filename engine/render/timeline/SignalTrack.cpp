/*
 * Sends signals to receivers as playback passes the markers of a track. The track reads its
 * markers from JSON and creates a mixer, which compares the time of each playback frame with the
 * previous one to find the markers in between. Their signals go to the receivers on the bound
 * object, which invoke the matching reactions. The mixer reads the track's own list and remembers
 * fired markers by index, so the list should keep its order while a graph is alive.
 */
#include "engine/render/timeline/SignalTrack.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::render {

void SignalEmitter::Reflect(FieldVisitor& v) {
    v("time", time);
    v("signal", signal);
    v("retroactive", retroactive);
    v("emitOnce", emitOnce);
}

SignalEmitter& SignalTrack::CreateMarker(double time, SignalAsset* signal) {
    SignalEmitter m;
    m.time = time;
    m.signal = Ref<SignalAsset>(signal);
    markers.push_back(m);
    // Refers to the stored copy, so changes made through it reach the track.
    return markers.back();
}

bool SignalTrack::ReadExtra(const nlohmann::json& track, ReadContext& ctx) {
    if (!track.contains("markers")) return true;
    ReadContext::Scope at(ctx, "markers");
    const auto& list = track["markers"];
    if (!list.is_array()) {
        ctx.Error("expected an array of markers");
        return false;
    }
    // A bad marker is reported and left out while the good ones are still added; the result is
    // false if even one was bad.
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(ctx, i);
        SignalEmitter m;
        if (!list[i].is_object()) {
            ctx.Error("expected a marker object");
            ok = false;
            continue;
        }
        int before = ctx.errorCount();
        // ok stands last so that the marker is parsed even after an earlier one failed.
        ok = FieldsFromJson(ReflectedOf(m), list[i], ctx) && ok;
        if (ctx.errorCount() > before) {
            ok = false;
            continue;
        }
        if (m.time < 0.0) {
            ReadContext::Scope t(ctx, "time");
            ctx.Error("must not be negative");
            ok = false;
            continue;
        }
        if (!m.signal) {
            ReadContext::Scope s(ctx, "signal");
            ctx.Error("a marker needs a signal asset");
            ok = false;
            continue;
        }
        markers.push_back(m);
    }
    return ok;
}

// With a base end of 10 and a marker at 12, the track ends at 12.
double SignalTrack::EndTime() const {
    double end = TrackAsset::EndTime();
    for (auto& m : markers) end = std::max(end, m.time);
    return end;
}

namespace {

std::vector<SignalReceiver*> Receivers(Object* bound) {
    // Binding a receiver directly notifies that one alone; binding its GameObject or another
    // component reaches every receiver found there.
    if (auto* r = dynamic_cast<SignalReceiver*>(bound)) return {r};
    if (auto* go = dynamic_cast<GameObject*>(bound)) return go->GetComponents<SignalReceiver>();
    if (auto* c = dynamic_cast<Component*>(bound)) return c->GetComponents<SignalReceiver>();
    return {};
}

class SignalMixer : public PlayableBehaviour {
public:
    explicit SignalMixer(const SignalTrack& track) : track_(track) {}

    void ProcessFrame(Playable& playable, const FrameData& frame, Object* playerData) override {
        const double now = playable.GetTime();
        if (frame.evaluationType != FrameData::EvaluationType::Playback) {
            // After a scrub, the next playback frame is treated as a fresh start, so a marker
            // exactly at that time fires.
            fresh_ = true;
            last_ = now;
            return;
        }
        if (frame.seekOccurred) {
            // A jump during playback fires neither the markers it passes nor one exactly where it
            // lands.
            last_ = now;
            fresh_ = false;
            return;
        }
        constexpr double eps = 1e-9;
        const auto& markers = track_.markers;
        std::vector<size_t> due;
        const bool wrapped = !fresh_ && now < last_;
        // In normal play the range leaves out the last time and includes the current one: going
        // from 1.0 to 1.5 fires a marker at 1.5 but not one at 1.0, so neighbouring frames do not
        // fire it twice. After a wrap from 9.8 to 0.2 with duration 10, markers at 9.9 and 0.1
        // both fire. A fresh start also takes earlier markers that are retroactive.
        for (size_t i = 0; i < markers.size(); ++i) {
            double t = markers[i].time;
            bool hit;
            if (fresh_)
                hit = std::abs(t - now) <= eps || (markers[i].retroactive && t < now);
            else if (now >= last_)
                hit = t > last_ + eps && t <= now + eps;
            else // wrapped round a loop
                hit = (t > last_ + eps && t <= playable.GetDuration() + eps) || t <= now + eps;
            if (hit && markers[i].emitOnce && fired_.count(i)) hit = false;
            if (hit) due.push_back(i);
        }
        // Updated before any receiver runs, so a reaction that throws does not make the same
        // markers due again. Pausing and resuming at the same time does not repeat a marker
        // either, as fresh_ stays false.
        fresh_ = false;
        last_ = now;
        if (due.empty()) return;
        // In time order; after a wrap the markers of the new round come last.
        auto order = [&](size_t i) {
            double t = markers[i].time;
            // With duration 10 and a wrap to 0.2, the marker at 0.1 sorts as 10.1, after the one
            // at 9.9. Markers with equal times keep their list order.
            return wrapped && t <= now + eps ? t + playable.GetDuration() : t;
        };
        std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return order(a) < order(b); });
        for (size_t i : due) {
            fired_.insert(i);
            SignalAsset* signal = markers[i].signal.Get();
            for (auto* receiver : Receivers(playerData)) receiver->OnNotify(signal);
        }
    }

    // Runs whenever playback starts, including a resume, so emitOnce lasts from one start to the
    // next; looping does not reset it.
    void OnGraphStart(Playable&) override { fired_.clear(); }

private:
    const SignalTrack& track_;
    bool fresh_ = true;
    double last_ = 0.0;
    std::set<size_t> fired_;
};

} // namespace

std::unique_ptr<PlayableBehaviour> SignalTrack::CreateTrackMixer(PlayableGraph&, GameObject*, int) const {
    return std::make_unique<SignalMixer>(*this);
}

void SignalReaction::Reflect(FieldVisitor& v) {
    v("signal", signal);
    v("reaction", reaction);
}

void SignalReceiver::Reflect(FieldVisitor& v) { v("reactions", reactions); }

void SignalReceiver::OnNotify(SignalAsset* signal) {
    // A disabled or inactive receiver drops the signal; it is not kept for later.
    if (!signal || !isActiveAndEnabled()) return;
    for (auto& r : reactions)
        if (r.signal.Get() == signal) r.reaction.Invoke();
}

void SignalReceiver::AddReaction(SignalAsset* signal, EventList<> reaction) {
    // Replaces the first reaction to this signal instead of adding a second, since OnNotify would
    // invoke both.
    for (auto& r : reactions)
        if (r.signal.Get() == signal) {
            r.reaction = std::move(reaction);
            return;
        }
    SignalReaction r;
    r.signal = Ref<SignalAsset>(signal);
    r.reaction = std::move(reaction);
    reactions.push_back(std::move(r));
}

void SignalReceiver::Remove(SignalAsset* signal) {
    std::erase_if(reactions, [&](const SignalReaction& r) { return r.signal.Get() == signal; });
}

// The pointer leads into reactions, so it should not be kept across AddReaction or Remove.
EventList<>* SignalReceiver::GetReaction(SignalAsset* signal) {
    for (auto& r : reactions)
        if (r.signal.Get() == signal) return &r.reaction;
    return nullptr;
}

} // namespace engine::render

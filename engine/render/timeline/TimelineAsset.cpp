/*
 * Loads timelines from JSON and works out clip weights and durations. Load normalizes the path,
 * looks in the cache and otherwise passes the document to FromJson, which creates each track
 * through the type registry and then reads its fields, extra data and clips. A track type must
 * therefore be registered before a timeline naming it is loaded. Errors inside tracks are gathered
 * instead of ending the read at once, yet a single one rejects the whole timeline, and the caller
 * receives the first message.
 */
#include "engine/render/timeline/TimelineAsset.h"

#include "engine/assets/ContentFile.h"
#include "engine/core/FieldJson.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace engine::render {

// Both ends count as inside the clip. For a clip from 10 to 14 with ease-in 1 and ease-out 2, the
// weight is 0.25 at 10.25, 1 at 11.5 and 0.5 at 13. Where the two ramps overlap, the smaller one
// wins.
float TimelineClip::WeightAt(double t) const {
    if (t < start || t > end()) return 0.0f;
    double w = 1.0;
    if (easeInDuration > 0.0 && t - start < easeInDuration) w = (t - start) / easeInDuration;
    if (easeOutDuration > 0.0 && end() - t < easeOutDuration) w = std::min(w, (end() - t) / easeOutDuration);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

// Answers null, adding nothing, when the track makes no clip asset. The clip is appended as given;
// sorting and the overlap check belong to FromJson.
TimelineClip* TrackAsset::CreateClip(double start, double duration) {
    auto asset = CreateClipAsset();
    if (!asset) return nullptr;
    TimelineClip clip;
    clip.start = start;
    clip.duration = duration;
    clip.asset = std::move(asset);
    clip.parentTrack = this;
    clips_.push_back(std::move(clip));
    return &clips_.back();
}

// The default accepts everything. An override that returns false makes FromJson reject the
// timeline.
bool TrackAsset::ReadExtra(const nlohmann::json&, ReadContext&) { return true; }

// Zero without clips. A track whose content is not clips has to override this to count towards the
// timeline's duration.
double TrackAsset::EndTime() const {
    double end = 0.0;
    for (auto& c : clips_) end = std::max(end, c.end());
    return end;
}

// A fixed length ignores the tracks altogether; otherwise the latest track end counts, muted
// tracks included.
double TimelineAsset::duration() const {
    if (durationMode == DurationMode::FixedLength) return std::max(0.0, fixedDuration);
    double end = 0.0;
    for (auto& t : tracks_) end = std::max(end, t->EndTime());
    return end;
}

// With duplicate names the first track in order is returned.
TrackAsset* TimelineAsset::FindTrack(const std::string& trackName) const {
    for (auto& t : tracks_)
        if (t->name == trackName) return t.get();
    return nullptr;
}

// ---- Track types ----

namespace {
struct TrackTypeTable {
    std::mutex mutex;
    std::map<std::string, TimelineTrackTypes::Factory> factories;
};
// A function-local static is built on first use, so types can register during static
// initialization whatever the order of the source files.
TrackTypeTable& Types() {
    static TrackTypeTable table;
    return table;
}
} // namespace

// Registering a name again replaces its factory.
void TimelineTrackTypes::Register(const std::string& name, Factory make) {
    std::lock_guard lock(Types().mutex);
    Types().factories[name] = make;
}

std::unique_ptr<TrackAsset> TimelineTrackTypes::Create(const std::string& name) {
    Factory make = nullptr;
    {
        // The lock covers only the lookup. The factory runs after it is released, so a factory
        // that uses this registry itself does not deadlock on the mutex.
        std::lock_guard lock(Types().mutex);
        auto it = Types().factories.find(name);
        if (it != Types().factories.end()) make = it->second;
    }
    return make ? make() : nullptr;
}

bool TimelineTrackTypes::IsRegistered(const std::string& name) {
    std::lock_guard lock(Types().mutex);
    return Types().factories.count(name) > 0;
}

// ---- Loading ----

namespace {

// Adds to the error count of its base the text of the first error, which FromJson hands back to
// its caller.
class LoadContext : public ContentReadContext {
public:
    using ContentReadContext::ContentReadContext;
    std::string first;
    void Fail(std::string_view message) {
        // Described right away, while the Scope objects marking the current place are still alive.
        if (first.empty()) first = Describe(message);
        Error(message);
    }
    // Field codecs report through Error themselves; keep a first message for the caller.
    void Noted(int before) {
        // `before` is the error count taken ahead of the call being checked. The codec's own text
        // is not available here, hence the general wording.
        if (first.empty() && errorCount() > before) first = Describe("invalid value");
    }
};

// A missing key is a success and leaves `out` at its default; `out` is written only when the value
// passes both checks.
bool ReadNumber(LoadContext& ctx, const nlohmann::json& obj, const char* key, double& out, bool nonNegative) {
    if (!obj.contains(key)) return true;
    ReadContext::Scope at(ctx, key);
    const auto& v = obj[key];
    if (!v.is_number()) {
        ctx.Fail("expected a number");
        return false;
    }
    double d = v.get<double>();
    if (nonNegative && d < 0.0) {
        ctx.Fail("must not be negative");
        return false;
    }
    out = d;
    return true;
}

bool ReadFields(LoadContext& ctx, const nlohmann::json& obj, const Reflected& target) {
    if (!obj.contains("fields")) return true;
    ReadContext::Scope at(ctx, "fields");
    if (!obj["fields"].is_object()) {
        ctx.Fail("expected an object");
        return false;
    }
    int before = ctx.errorCount();
    bool ok = FieldsFromJson(target, obj["fields"], ctx);
    ctx.Noted(before);
    // Errors that were counted but not reflected in the result of FieldsFromJson still make this
    // fail.
    return ok && ctx.errorCount() == before;
}

// Keeps reading after most errors, so that one load reports as many problems as it can.
bool ReadClip(LoadContext& ctx, const nlohmann::json& j, TrackAsset& track, TimelineClip& clip) {
    if (!j.is_object()) {
        ctx.Fail("expected a clip object");
        return false;
    }
    int before = ctx.errorCount();
    ctx.CheckKeys(j, {"start", "duration", "clipIn", "easeIn", "easeOut", "name", "fields"});
    if (ctx.errorCount() > before && ctx.first.empty()) ctx.first = ctx.Describe("unknown key");
    bool ok = ctx.errorCount() == before;
    if (!j.contains("duration")) {
        ctx.Fail("a clip needs a \"duration\"");
        ok = false;
    }
    // The call stands before `&& ok` on purpose: the other way round, an earlier error would skip
    // reading the remaining values.
    ok = ReadNumber(ctx, j, "start", clip.start, true) && ok;
    ok = ReadNumber(ctx, j, "duration", clip.duration, true) && ok;
    ok = ReadNumber(ctx, j, "clipIn", clip.clipIn, true) && ok;
    ok = ReadNumber(ctx, j, "easeIn", clip.easeInDuration, true) && ok;
    ok = ReadNumber(ctx, j, "easeOut", clip.easeOutDuration, true) && ok;
    // Checked only when the numbers were read properly. The tolerance absorbs rounding: in doubles
    // 0.1 + 0.2 is slightly more than 0.3, and a 0.3 clip with those eases must still load.
    if (ok && clip.easeInDuration + clip.easeOutDuration > clip.duration + 1e-9) {
        ctx.Fail("ease-in and ease-out are longer than the clip");
        ok = false;
    }
    if (j.contains("name")) {
        ReadContext::Scope at(ctx, "name");
        if (j["name"].is_string())
            clip.displayName = j["name"].get<std::string>();
        else {
            ctx.Fail("expected a string");
            ok = false;
        }
    }
    // The track decides the concrete asset type, so the asset has to exist before its fields can
    // be read into it.
    clip.asset = track.CreateClipAsset();
    clip.parentTrack = &track;
    if (!clip.asset) {
        ctx.Fail(track.typeName() + " holds no clips");
        return false;
    }
    return ReadFields(ctx, j, ReflectedOf(*clip.asset)) && ok;
}

} // namespace

// `contentPath` serves the error messages; nothing is read from disk here. A wrong document type,
// unknown top-level keys or a `tracks` value that is not an array end the read at once, while a
// bad track is skipped and the next one is still read.
std::shared_ptr<TimelineAsset> TimelineAssets::FromJson(const nlohmann::json& doc, const std::string& contentPath,
                                                        std::string& error) {
    LoadContext ctx(contentPath);
    auto fail = [&]() -> std::shared_ptr<TimelineAsset> {
        error = ctx.first.empty() ? ctx.file() + ": malformed timeline" : ctx.first;
        return nullptr;
    };
    if (!doc.is_object() || !doc.contains("type") || doc["type"] != "timeline") {
        ctx.Fail("expected a document with \"type\": \"timeline\"");
        return fail();
    }
    ctx.CheckKeys(doc, {"type", "name", "durationMode", "fixedDuration", "tracks"});
    if (ctx.errorCount() > 0) {
        ctx.Noted(0);
        return fail();
    }
    auto timeline = std::make_shared<TimelineAsset>();
    bool ok = true;
    if (doc.contains("name")) {
        ReadContext::Scope at(ctx, "name");
        if (doc["name"].is_string())
            timeline->name = doc["name"].get<std::string>();
        else
            ctx.Fail("expected a string"), ok = false;
    }
    if (doc.contains("durationMode")) {
        ReadContext::Scope at(ctx, "durationMode");
        int before = ctx.errorCount();
        ok = FieldFromJson(timeline->durationMode, doc["durationMode"], ctx) && ok;
        ctx.Noted(before);
    }
    ok = ReadNumber(ctx, doc, "fixedDuration", timeline->fixedDuration, true) && ok;
    if (doc.contains("tracks")) {
        ReadContext::Scope tracksAt(ctx, "tracks");
        const auto& tracks = doc["tracks"];
        if (!tracks.is_array()) {
            ctx.Fail("expected an array of tracks");
            return fail();
        }
        for (size_t i = 0; i < tracks.size(); ++i) {
            ReadContext::Scope trackAt(ctx, i);
            const auto& t = tracks[i];
            if (!t.is_object() || !t.contains("type") || !t["type"].is_string()) {
                ctx.Fail("a track needs a \"type\" naming its track type");
                ok = false;
                continue;
            }
            auto typeName = t["type"].get<std::string>();
            auto track = TimelineTrackTypes::Create(typeName);
            if (!track) {
                ReadContext::Scope at(ctx, "type");
                ctx.Fail("'" + typeName + "' is not a registered track type");
                ok = false;
                continue;
            }
            if (t.contains("name")) {
                ReadContext::Scope at(ctx, "name");
                if (t["name"].is_string())
                    track->name = t["name"].get<std::string>();
                else
                    ctx.Fail("expected a string"), ok = false;
            }
            if (t.contains("muted")) {
                ReadContext::Scope at(ctx, "muted");
                if (t["muted"].is_boolean())
                    track->muted = t["muted"].get<bool>();
                else
                    ctx.Fail("expected true or false"), ok = false;
            }
            ok = ReadFields(ctx, t, ReflectedOf(*track)) && ok;
            int before = ctx.errorCount();
            // Runs after the track's fields are set and before its clips are read, so an override
            // can rely on the former but not on the latter.
            ok = track->ReadExtra(t, ctx) && ok;
            ctx.Noted(before);
            if (t.contains("clips")) {
                ReadContext::Scope clipsAt(ctx, "clips");
                const auto& clips = t["clips"];
                if (!clips.is_array()) {
                    ctx.Fail("expected an array of clips");
                    ok = false;
                    continue;
                }
                for (size_t c = 0; c < clips.size(); ++c) {
                    ReadContext::Scope clipAt(ctx, c);
                    TimelineClip clip;
                    if (ReadClip(ctx, clips[c], *track, clip))
                        track->clips_.push_back(std::move(clip));
                    else
                        ok = false;
                }
                // Clips that cannot blend may not overlap.
                auto& list = track->clips_;
                // Once sorted by start, comparing neighbours is enough: a clip reaching into any
                // later clip also reaches into the next one. The stable sort keeps the file's
                // order for equal starts.
                std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.start < b.start; });
                for (size_t c = 1; c < list.size(); ++c) {
                    // Clips that merely touch pass, such as one ending at 2 and the next starting
                    // at 2; the tolerance lets rounding differences through. The later clip's caps
                    // decide whether blending is allowed.
                    if (list[c].start < list[c - 1].end() - 1e-9 && !HasCap(list[c].asset->clipCaps(), ClipCaps::Blending)) {
                        ctx.Fail("clips '" + list[c - 1].displayName + "' and '" + list[c].displayName +
                                 "' overlap, but clips of " + track->typeName() + " cannot blend");
                        ok = false;
                    }
                }
                // The pointer stays valid when the track moves into tracks_ below, since only its
                // owning pointer moves, not the track.
                for (auto& clip : list) clip.parentTrack = track.get();
            }
            timeline->tracks_.push_back(std::move(track));
        }
    }
    // The error count is tested as well because some reads report an error without returning
    // false.
    if (!ok || ctx.errorCount() > 0) return fail();
    return timeline;
}

namespace {
// Shared ownership keeps a loaded timeline alive as long as the cache entry exists. Callers asking
// for the same path share one object, so a change made by one is seen by the others.
struct TimelineCache {
    std::map<std::string, std::shared_ptr<TimelineAsset>> loaded;
};
} // namespace

std::shared_ptr<TimelineAsset> TimelineAssets::Load(const std::string& path, std::string& error) {
    std::string normalized, why;
    if (!NormalizeContentPath(path, normalized, why)) {
        error = "'" + path + "': " + why;
        return nullptr;
    }
    auto& cache = WorldStatic<TimelineCache>().loaded;
    // Keyed by the normalized path, so different spellings that normalize alike share an entry.
    // Failures are not stored, and a later call tries the file again.
    if (auto it = cache.find(normalized); it != cache.end()) return it->second;
    auto doc = ReadContentFile(normalized, error);
    if (!doc) return nullptr;
    auto timeline = FromJson(*doc, normalized, error);
    if (!timeline) return nullptr;
    timeline->assetPath = normalized;
    if (timeline->name.empty()) {
        // An unnamed timeline takes its file name up to the first dot:
        // "timelines/Intro.timeline.json" becomes "Intro".
        auto slash = normalized.find_last_of('/');
        timeline->name = normalized.substr(slash == std::string::npos ? 0 : slash + 1);
        if (auto dot = timeline->name.find('.'); dot != std::string::npos) timeline->name.resize(dot);
    }
    cache[normalized] = timeline;
    return timeline;
}

} // namespace engine::render

/*
 * Registers a builder for each usable scene in the manifest, and builds a scene from its JSON file
 * in small steps so that a load can be spread over frames. A job parses the file, inline or on a
 * worker, checks its top level, then hands the entries to an ObjectReader, which makes the objects
 * first and reads their fields afterwards. Job and worker meet only in a locked ParsedFile. A
 * scene file that is unreadable or has the wrong top-level shape raises an exception from Step,
 * while manifest problems are only reported.
 */
#include "engine/assets/ContentScenes.h"

#include "engine/assets/ContentFile.h"
#include "engine/assets/ObjectReader.h"
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneBuildWaits.h"

#include <nlohmann/json.hpp>

#include <condition_variable>

#include "engine/async/ThreadPool.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace engine {

int RegisterContentScenes() {
    const std::string manifest = "manifest.json";
    std::string error;
    auto doc = ReadContentFile(manifest, error);
    if (!doc) {
        Debug::LogError(error);
        return 0;
    }
    ContentReadContext ctx(manifest);
    if (!doc->is_object()) {
        ctx.Error("expected an object at the top of the file");
        return 0;
    }
    ctx.CheckKeys(*doc, {"scenes", "tagsAndLayers", "networkPrefabs"});
    auto scenes = doc->find("scenes");
    ReadContext::Scope at(ctx, "scenes");
    if (scenes == doc->end() || !scenes->is_array()) {
        ctx.Error("expected an array of scene paths");
        return 0;
    }
    std::set<std::string> seen;
    int count = 0;
    for (size_t i = 0; i < scenes->size(); ++i) {
        ReadContext::Scope item(ctx, i);
        const auto& entry = (*scenes)[i];
        std::string path, why;
        if (!entry.is_string()) {
            ctx.Error("expected a scene path (a string)");
            continue;
        }
        if (!NormalizeContentPath(entry.get<std::string>(), path, why)) {
            ctx.Error(why);
            continue;
        }
        // Paths are compared in canonical form, so "a/./b.json" after "a/b.json" is a repeat. A
        // refused entry registers nothing and the scenes after it move up: with a bad second entry
        // out of three, the third is registered second and the answer is 2.
        if (!seen.insert(path).second) {
            ctx.Error("'" + path + "' is listed twice");
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ContentFilePath(path), ec))
            ctx.Error("'" + path + "' does not exist (it keeps its build index and fails when loaded)");
        // The builder runs when the scene is loaded, after this loop has ended, so it keeps its
        // own copy of the path.
        SceneRegistry::RegisterSteps(path, [path](World&, Scene&, bool whole) { return MakeContentSceneJob(path, whole); });
        ++count;
    }
    return count;
}

namespace {

// The parsed file, handed over from the worker that reads it.
struct ParsedFile {
    // Guards the members below: doc and error may be taken only once `ready` is seen true under
    // this lock. The job and the parse task each hold a shared_ptr to the struct, so a job
    // destroyed early still leaves the worker something valid to write to.
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    std::optional<nlohmann::json> doc;
    std::string error;
};

// Counts entries at every depth, including those that aren't objects, because the reader counts
// these as read too. One root whose "children" holds an object and a number gives 3.
size_t CountObjects(const nlohmann::json& entries) {
    size_t n = 0;
    if (!entries.is_array()) return n;
    for (const auto& e : entries) {
        ++n;
        if (e.is_object())
            if (auto it = e.find("children"); it != e.end()) n += CountObjects(*it);
    }
    return n;
}

constexpr std::uintmax_t kInlineParseBytes = 256 * 1024;

class ContentSceneJob : public SceneBuildJob {
public:
    ContentSceneJob(std::string path, bool whole) : path_(std::move(path)), whole_(whole) {}
    ~ContentSceneJob() override {
        // The reader goes first: its queue points into doc_, and both doc_ and ctx_ may be moved
        // away below.
        reader_.reset();
        // A large document and its table of local ids take a while to free: a worker does
        // it, off the frame (neither touches an engine object).
        if (doc_ && parsedOnWorker_) {
            std::shared_ptr<ContentReadContext> ctx(std::move(ctx_));
            ThreadPool::Default().Post([doc = std::make_shared<nlohmann::json>(std::move(*doc_)), ctx] {});
        }
    }

    // The call that finds the Objects phase finished only switches to Fields, so a scene with no
    // objects still passes through both phases.
    StepResult Step() override {
        switch (phase_) {
        case Phase::Read: return Read();
        case Phase::Objects:
            if (reader_->StepObject()) return StepResult::More;
            phase_ = Phase::Fields;
            return StepResult::More;
        case Phase::Fields:
            if (reader_->StepFields()) {
                ++fieldsDone_;
                return StepResult::More;
            }
            phase_ = Phase::Done;
            return StepResult::Done;
        case Phase::Done: break;
        }
        return StepResult::Done;
    }

    float progress() const override {
        if (phase_ == Phase::Done) return 1.0f;
        if (!reader_ || total_ == 0) return 0.0f;
        // Making the objects is the larger part of the work; fields are about one per object.
        const float made = float(reader_->objectsRead()) / float(total_);
        const float fields = std::min(1.0f, float(fieldsDone_) / float(total_));
        // With 10 objects counted, 5 made and no fields read this gives 0.35; with all 10 made and
        // 5 field steps done, 0.85. Hooks count as field steps too, hence the clamp on `fields`.
        // The cap keeps 1.0 for the Done phase.
        return std::min(0.99f, 0.7f * std::min(made, 1.0f) + 0.3f * fields);
    }

private:
    enum class Phase { Read, Objects, Fields, Done };

    StepResult Read() {
        if (!parsed_) {
            parsed_ = std::make_shared<ParsedFile>();
            auto parse = [parsed = parsed_, path = path_] {
                std::string error;
                auto doc = ReadContentFile(path, error);
                std::lock_guard lock(parsed->mutex);
                parsed->doc = std::move(doc);
                parsed->error = std::move(error);
                parsed->ready = true;
                parsed->done.notify_all();
            };
            // A small file parses in less than a step takes; a large one parses on a worker
            // so the frames go on meanwhile.
            std::error_code ec;
            const auto size = std::filesystem::file_size(ContentFilePath(path_), ec);
            // A file whose size can't be had is parsed inline too, so that ReadContentFile
            // supplies the error message. The inline path leaves `ready` set, so the code below
            // carries on in the same step.
            if (whole_ || ec || size < kInlineParseBytes) {
                parse();
            } else {
                parsedOnWorker_ = true;
                ThreadPool::Default().Post(std::move(parse));
                if (!SceneBuildWaitsForWorkers()) return StepResult::Wait;
            }
        }
        {
            std::unique_lock lock(parsed_->mutex);
            // The predicate covers a worker that finished before this wait began.
            if (SceneBuildWaitsForWorkers()) parsed_->done.wait(lock, [&] { return parsed_->ready; });
            if (!parsed_->ready) return StepResult::Wait;
            if (!parsed_->doc) throw IOException(parsed_->error);
            doc_ = std::move(parsed_->doc);
        }
        // Done after the block above, since the lock must let go of the mutex before the struct
        // holding it can be freed.
        parsed_.reset();
        Start(*doc_);
        return phase_ == Phase::Done ? StepResult::Done : StepResult::More;
    }

    // Checks the top of the file and queues its objects.
    void Start(const nlohmann::json& doc) {
        ctx_ = std::make_unique<ContentReadContext>(path_);
        ContentReadContext& ctx = *ctx_;
        if (!doc.is_object()) throw FormatException(ctx.Describe("expected an object at the top of the file"));
        auto type = doc.find("type");
        if (type == doc.end() || *type != "scene") {
            ReadContext::Scope at(ctx, "type");
            throw FormatException(ctx.Describe("expected \"scene\""));
        }
        ctx.CheckKeys(doc, {"type", "objects"});
        auto objects = doc.find("objects");
        if (objects == doc.end()) {
            phase_ = Phase::Done;
            return;
        }
        ReadContext::Scope at(ctx, "objects");
        if (!objects->is_array()) throw FormatException(ctx.Describe("expected an array of objects"));
        reader_ = std::make_unique<ObjectReader>(ctx, ObjectReader::Target::Scene);
        for (size_t i = 0; i < objects->size(); ++i) {
            ReadContext::Scope item(ctx, i);
            // Queue adds at the front and the reader takes from the back, so roots are made in
            // file order.
            reader_->Queue((*objects)[i], nullptr);
        }
        total_ = std::max<size_t>(1, CountObjects(*objects));
        phase_ = Phase::Objects;
    }

    std::string path_;
    bool whole_;
    bool parsedOnWorker_ = false;
    Phase phase_ = Phase::Read;
    std::shared_ptr<ParsedFile> parsed_;
    // The reader keeps pointers into this document, so it must stay in place until the last field
    // is read.
    std::optional<nlohmann::json> doc_;
    std::unique_ptr<ContentReadContext> ctx_;
    std::unique_ptr<ObjectReader> reader_;
    size_t total_ = 0, fieldsDone_ = 0;
};

} // namespace

std::unique_ptr<SceneBuildJob> MakeContentSceneJob(const std::string& path, bool whole) {
    return std::make_unique<ContentSceneJob>(path, whole);
}

void BuildContentScene(const std::string& path) {
    auto job = MakeContentSceneJob(path, true);
    // This loop has no pause for StepResult::Wait; passing `whole` as true makes the parse inline,
    // so Wait doesn't come up.
    while (job->Step() != SceneBuildJob::StepResult::Done) {
    }
}

} // namespace engine

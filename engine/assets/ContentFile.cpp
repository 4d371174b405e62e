/*
 * Turns content paths into files under one process-wide root folder and reads them as JSON.
 * NormalizeContentPath settles the spelling of a path, ContentFilePath joins a path to the root,
 * and ReadContentFile parses what is there; missing files and parse errors come back as text in
 * `error`. The root is shared state behind a mutex, since worker threads ask for it while they
 * parse. ContentReadContext resolves the references met in a document, through its `ids` map or
 * through AssetDatabase.
 */
#include "engine/assets/ContentFile.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

struct Root {
    std::mutex mutex;
    std::optional<std::string> folder;
};
Root& TheRoot() {
    static Root r;
    return r;
}

} // namespace

void SetContentRoot(std::string folder) {
    auto& r = TheRoot();
    std::lock_guard lock(r.mutex);
    // An empty name drops the chosen folder, so ContentRoot looks at the environment again.
    if (folder.empty())
        r.folder.reset();
    else
        r.folder = std::move(folder);
}

std::string ContentRoot() {
    auto& r = TheRoot();
    std::lock_guard lock(r.mutex);
    if (r.folder) return *r.folder;
    if (const char* env = std::getenv("ORVANE_CONTENT_DIR"); env && *env) return env;
    return "content/";
}

std::string ContentFilePath(const std::string& contentPath) {
    return (std::filesystem::path(ContentRoot()) / contentPath).generic_string();
}

bool NormalizeContentPath(const std::string& path, std::string& out, std::string& why) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        why = "the content path is empty";
        return false;
    }
    fs::path p(path);
    // On Windows "C:x" and "/x" are not absolute, yet joining them to the root can discard the
    // root, so all three forms are refused.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        why = "'" + path + "' is not a content path (it must be relative to the content folder)";
        return false;
    }
    // Works on the text alone, so the file need not exist. "a/../../b" becomes "../b" and is
    // refused, and "a/.." becomes ".", the content folder itself, which names no file.
    std::string normal = p.lexically_normal().generic_string();
    if (normal == "." || normal.empty() || normal == ".." || normal.rfind("../", 0) == 0) {
        why = "'" + path + "' is not inside the content folder";
        return false;
    }
    out = normal;
    return true;
}

std::optional<nlohmann::json> ReadContentFile(const std::string& contentPath, std::string& error) {
    namespace fs = std::filesystem;
    std::string file = ContentFilePath(contentPath);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = file + ": " + (fs::exists(file, ec) ? "is not a file" : "the file does not exist");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file gets past this test; the parser then refuses the empty text.
    if (!in && !in.eof()) {
        error = file + ": the file could not be read";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        error = file + ": " + what;
        return std::nullopt;
    }
}

Object* ContentReadContext::FindLocal(long long id, std::string& why) {
    if (!localIdsAllowed) {
        why = "references by local id are only allowed inside prefab and scene files";
        return nullptr;
    }
    auto it = ids.find(id);
    // An id entered with a null object counts as unknown.
    if (it == ids.end() || !it->second) {
        why = "no object or component has the local id " + std::to_string(id) + " in this file";
        return nullptr;
    }
    return it->second;
}

Object* ContentReadContext::LoadAsset(const std::string& path, std::string& why) {
    Object* found = AssetDatabase::LoadObject(path);
    if (!found) why = "the asset '" + path + "' could not be loaded";
    return found;
}

// Parses the manifest anew on each call and hands out a copy of the entry.
std::optional<nlohmann::json> ReadManifestEntry(const std::string& key) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ContentFilePath("manifest.json"), ec)) return std::nullopt;
    std::string error;
    auto doc = ReadContentFile("manifest.json", error);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto it = doc->find(key);
    if (it == doc->end()) return std::nullopt;
    return *it;
}

std::string ContentFileVersion(const std::string& contentPath) {
    std::error_code ec;
    const std::filesystem::path full(ContentFilePath(contentPath));
    auto time = std::filesystem::last_write_time(full, ec);
    // The size is asked for only if the time was read, and a failure of either leaves `ec` set. A
    // missing file thus gives "content/|a.json:-", which changes once the file appears.
    auto size = ec ? 0 : std::filesystem::file_size(full, ec);
    return ContentRoot() + "|" + contentPath + ":" +
           (ec ? "-" : std::to_string(time.time_since_epoch().count()) + ":" + std::to_string(size));
}

void ContentReadContext::CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> known) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) {
            Scope at(*this, it.key());
            Error("unknown key");
        }
    }
}

} // namespace engine

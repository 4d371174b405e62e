#pragma once
// Files under the content folder: content paths ("prefabs/Crate.prefab.json", always
// relative, '/'-separated) and reading a JSON document with messages that name the file.
#include "engine/core/Reflect.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>

namespace engine {

// The folder content paths are relative to, process-wide: set by the program's
// --content flag; else $ORVANE_CONTENT_DIR; else "content/" (from the working folder).
void SetContentRoot(std::string folder);
std::string ContentRoot();
// The file behind a content path, as named in messages ("content/scenes/Boot.scene.json").
std::string ContentFilePath(const std::string& contentPath);

// The canonical form of a content path ("a/./b/../c.json" -> "a/c.json"); false with
// `why` set for empty or absolute paths and for paths that leave the content folder.
bool NormalizeContentPath(const std::string& path, std::string& out, std::string& why);

// Parses a content file (comments allowed); nullopt with `error` set to
// "file: message" (missing file, parse error with line and column).
std::optional<nlohmann::json> ReadContentFile(const std::string& contentPath, std::string& error);

// One entry of the content manifest (manifest.json); nullopt when the manifest or the entry
// is not there (a manifest that can't be read is reported where the scenes are registered).
std::optional<nlohmann::json> ReadManifestEntry(const std::string& key);

// Which version of a content file is there now (folder, path, modification time and size):
// what is cached from a file is read again when this changes.
std::string ContentFileVersion(const std::string& contentPath);

// Reads a content file's references: assets by content path, objects by local id.
class ContentReadContext : public ReadContext {
public:
    explicit ContentReadContext(const std::string& contentPath)
        : ReadContext(ContentFilePath(contentPath)), contentPath_(contentPath) {}

    // Local ids of the file (prefabs and scenes); references to them resolve once set.
    std::map<long long, Object*> ids;
    bool localIdsAllowed = false;

    Object* FindLocal(long long id, std::string& why) override;
    Object* LoadAsset(const std::string& path, std::string& why) override;
    const std::string& contentPath() const { return contentPath_; }

    // Reports each key of `object` that is not among `known`.
    void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> known);

private:
    std::string contentPath_;
};

} // namespace engine

/*
 * Frees a path by renaming the file there to a sibling name, and judges success by whether the
 * path is empty.
 */
#include "engine/io/MalformedFile.h"

namespace engine {
namespace fs = std::filesystem;

fs::path MalformedFilePath(const fs::path& file) {
    fs::path aside = file;
    aside += ".malformed";
    return aside;
}

bool KeepMalformedFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    fs::rename(file, MalformedFilePath(file), ec);
    if (!ec) return true;
    std::error_code gone;
    // symlink_status does not follow links, so a dangling link still counts as present.
    if (!fs::exists(fs::symlink_status(file, gone))) return true;
    error = "it cannot be moved to '" + MalformedFilePath(file).string() + "': " + ec.message();
    return false;
}

} // namespace engine

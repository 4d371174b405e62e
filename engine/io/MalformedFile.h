#pragma once
// A file the program could not read is kept, never overwritten: before anything new is
// written in its place it moves aside to "<name>.malformed" (replacing an older one), so
// the player or a developer can still look at it or mend it.
#include <filesystem>
#include <string>

namespace engine {

std::filesystem::path MalformedFilePath(const std::filesystem::path& file);

// True when nothing is left at `file` (moved aside, or there was none); false with `error`
// when it is still there.
bool KeepMalformedFile(const std::filesystem::path& file, std::string& error);

} // namespace engine

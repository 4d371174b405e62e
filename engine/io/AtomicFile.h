#pragma once
// Replacing a file in one step: the text goes to a fresh file beside the target, created
// with `mode` (before the umask) and flushed to disk, which then replaces the target in
// one rename, so a crash leaves either the old file or the new one, never a part. The
// folder is created when missing. False with `error` set when anything failed; the
// target is then untouched and no temporary is left.
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, mode_t mode, std::string& error);

} // namespace engine

/*
 * Base for tests that load render content: they write files by relative path, and the engine
 * resolves the same paths against the same temporary folder. Render types are registered in the
 * constructor, before a test body can load anything that names them.
 */
#pragma once
// A headless world whose content folder is a fresh temporary directory.
#include "engine/assets/ContentFile.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace render_tests {

class RenderContentFixture : public testkit::WorldFixture {
protected:
    RenderContentFixture() { engine::render::RegisterRenderTypes(); }
    void Write(const std::string& path, const std::string& text) {
        auto file = folder.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        auto file = folder.path() / path;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps a newline byte inside the data from being rewritten on platforms that
        // translate line ends.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Matches part of a message, so a test can leave out the file path.
    bool LoggedError(const std::string& text) const {
        for (auto& m : log.Messages(engine::LogType::Error))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // Must stay declared before root, whose initializer reads its path.
    testkit::TempFolder folder;
    testkit::ScopedContentRoot root{folder.path().string()};
};

} // namespace render_tests

#pragma once
// A headless world whose content folder is a fresh temporary directory.
#include "engine/assets/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/WorldFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace render_tests {

class RenderContentFixture : public testing_support::WorldFixture {
protected:
    RenderContentFixture() {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("orvane-render-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root);
        engine::SetContentRoot(root.string());
        engine::render::RegisterRenderTypes();
    }
    ~RenderContentFixture() override {
        engine::SetContentRoot("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    bool LoggedError(const std::string& text) const {
        for (auto& m : log.Messages(engine::LogType::Error))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::filesystem::path root;
};

} // namespace render_tests

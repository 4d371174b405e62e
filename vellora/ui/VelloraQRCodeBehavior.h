#pragma once
// Shows the verification link as a QR image downloaded from the media host. All
// components share the text to encode; each downloads once per text, one download at a
// time. The answer is checked before it is decoded: at most kMaxQrBytes, a PNG whose
// header names at most kMaxQrSide pixels a side.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/async/Task.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::ui {
class Image;
}

namespace Vellora::Common {

class VelloraQRCodeBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraQRCodeBehavior)
public:
    void Reflect(engine::FieldVisitor& v) override;
    static constexpr size_t kMaxQrBytes = 2u * 1024u * 1024u;
    static constexpr int kMaxQrSide = 4096;

    // The text to encode (per world); components pick it up at their next check.
    static void SetDataForQRCode(const std::string& dataToSet);
    static const std::string& data();
    static std::string& correctionLevel();

    // A PNG's size from its header; false for anything else or a size over the caps.
    static bool ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height);
    // The width of one module: the first QR symbol width (21 + 4k up to 177) dividing
    // both sides, else their greatest common divisor (1 when below 2).
    static int DetectModuleSize(int width, int height);
    static int DetectModuleSize(const engine::render::Texture2D& texture) {
        return DetectModuleSize(texture.width, texture.height);
    }
    // Every pixel brighter than threshold01 becomes opaque white, every other opaque black.
    static void Binarize(engine::render::Texture2D& texture, float threshold01);
    // A copy framed by moduleSize x modules white pixels on every side, point-filtered and clamped.
    static std::shared_ptr<engine::render::Texture2D> AddQuietZone(const engine::render::Texture2D& src, int moduleSize,
                                                                   int modules);

    bool HasValidQrImage() const { return spriteQR != nullptr && !isQrImageBeingGenerated; }
    bool IsQrImageBeingGenerated() const { return isQrImageBeingGenerated; }
    std::string CodeUrl() const;

    // Shows the code once downloaded; may be unset.
    engine::Ref<engine::ui::Image> qrImage;
    engine::Color bgColor{1, 1, 1, 1};
    engine::Color fgColor{0, 0, 0, 1};
    std::shared_ptr<engine::render::Sprite> spriteQR;
    std::string instanceData;
    bool isQrImageBeingGenerated = false;
    // Milliseconds waited after a failed download before the next one may start.
    int failureDelayMs = 2000;

protected:
    void OnEnable() override { Check(); }
    void Update() override { Check(); }
    void OnDestroy() override { *alive_ = false; }

private:
    void Check();
    engine::Task<> Download();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Vellora::Common

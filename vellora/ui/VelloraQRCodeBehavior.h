#pragma once
// Shows the verification link as a QR image downloaded from the media host. All
// components share the text to encode; each downloads once per text, one download at a
// time. The answer is checked before anything would decode it: at most kMaxQrBytes, a
// PNG whose header names at most kMaxQrSide pixels a side. Until the engine decodes
// images the checked bytes are kept as they came.
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Task.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vellora::Common {

struct QrImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> png;
};

class VelloraQRCodeBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraQRCodeBehavior)
public:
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

    bool HasValidQrImage() const { return spriteQR != nullptr && !isQrImageBeingGenerated; }
    bool IsQrImageBeingGenerated() const { return isQrImageBeingGenerated; }
    std::string CodeUrl() const;

    engine::Color bgColor{1, 1, 1, 1};
    engine::Color fgColor{0, 0, 0, 1};
    std::shared_ptr<QrImage> spriteQR;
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

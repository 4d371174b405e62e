/*
 * Turns the shared text into a sprite. At enable and on each frame a component compares the shared
 * text with the copy it last acted on; a difference drops its sprite and starts a download from
 * the address built by CodeUrl. The PNG header is checked before the image is decoded and set on
 * the Image. isQrImageBeingGenerated holds off further checks during a download and, after a
 * failure, through the delay, so a component left without a sprite then tries again.
 */
#include "vellora/ui/VelloraQRCodeBehavior.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/Image.h"
#include "engine/web/DownloadedTexture.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"
#include "vellora/rest/DevLog.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/telemetry/TelemetryEventNames.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace Vellora::Common {

namespace {
// Shared by the components of one world. Callers change the correction level through the reference
// that correctionLevel() returns.
struct QrStatics {
    std::string data;
    std::string correctionLevel = "low";
};
QrStatics& QrState() { return engine::WorldStatic<QrStatics>(); }

std::string Hex(const engine::Color& c) {
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, written as 80. The
    // clamp keeps each channel at two digits, so seven characters and the terminator fit the
    // buffer.
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// PNG stores its numbers with the highest byte first: 00 00 02 00 is 512. The caller must make
// sure that at + 3 is within the span.
std::uint32_t BigEndian(std::span<const std::uint8_t> b, size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
} // namespace

void VelloraQRCodeBehavior::SetDataForQRCode(const std::string& dataToSet) {
    DevLog::Verbose("VelloraQRCodeBehavior - new QR data set");
    QrState().data = dataToSet;
}
const std::string& VelloraQRCodeBehavior::data() { return QrState().data; }
std::string& VelloraQRCodeBehavior::correctionLevel() { return QrState().correctionLevel; }

bool VelloraQRCodeBehavior::ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. This also keeps the reads below, up to offset 23, in range.
    if (bytes.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return false;
    if (BigEndian(bytes, 8) != 13 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
    std::uint32_t w = BigEndian(bytes, 16), h = BigEndian(bytes, 20);
    // Compared while still unsigned, so a huge value cannot turn negative in the cast and slip
    // under the cap. On false, width and height are left untouched.
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxQrSide) || h > static_cast<std::uint32_t>(kMaxQrSide))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int VelloraQRCodeBehavior::DetectModuleSize(int width, int height) {
    // The smallest fitting symbol width wins: 630 by 630 gives 30 through 21, although 45 divides
    // it too.
    for (int n = 21; n <= 177; n += 4)
        if (width % n == 0 && height % n == 0) return width / n;
    int g = std::gcd(width, height);
    return g < 2 ? 1 : g;
}

void VelloraQRCodeBehavior::Reflect(engine::FieldVisitor& v) {
    v("qrImage", qrImage);
    v("bgColor", bgColor);
    v("fgColor", fgColor);
}

void VelloraQRCodeBehavior::Binarize(engine::render::Texture2D& texture, float threshold01) {
    auto pixels = texture.GetPixels32();
    for (auto& p : pixels) {
        // The weights add up to 1, so white comes out as 1.0. With a threshold of 0.5 pure green
        // (0.7152) turns white and pure blue (0.0722) black; a value equal to the threshold is
        // black.
        float luminance = (0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) / 255.0f;
        std::uint8_t v = luminance > threshold01 ? 255 : 0;
        p = engine::Color32(v, v, v, 255);
    }
    texture.SetPixels32(pixels);
    texture.Apply();
}

std::shared_ptr<engine::render::Texture2D> VelloraQRCodeBehavior::AddQuietZone(const engine::render::Texture2D& src,
                                                                               int moduleSize, int modules) {
    // Negative arguments count as 0. Modules of 10 pixels and a zone of 4 give a pad of 40, so a
    // 290 pixel side grows to 370.
    const int pad = std::max(0, moduleSize) * std::max(0, modules);
    auto out = std::make_shared<engine::render::Texture2D>(src.width + 2 * pad, src.height + 2 * pad);
    out->filterMode = engine::render::FilterMode::Point;
    out->wrapMode = engine::render::TextureWrapMode::Clamp;
    std::vector<engine::Color32> pixels(static_cast<size_t>(out->width) * static_cast<size_t>(out->height),
                                        engine::Color32(255, 255, 255, 255));
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            pixels[static_cast<size_t>(y + pad) * static_cast<size_t>(out->width) + static_cast<size_t>(x + pad)] =
                src.GetPixel32(x, y);
    out->SetPixels32(pixels);
    out->Apply();
    return out;
}

std::string VelloraQRCodeBehavior::CodeUrl() const {
    // The colours start with #, which has to be encoded, or the rest of the address would be read
    // as a fragment.
    std::string url = VLApiUtility::VLAPIBaseUrlMedia() + "/qrcode?" + "data=" + engine::web::FormUrlEncode(data()) + "&" +
                      "background=" + engine::web::FormUrlEncode(Hex(bgColor)) + "&" +
                      "color=" + engine::web::FormUrlEncode(Hex(fgColor)) + "&";
    if (!correctionLevel().empty()) url += "correctionLevel=" + engine::web::FormUrlEncode(correctionLevel()) + "&";
    return url + "&canvasSize=512";
}

void VelloraQRCodeBehavior::Check() {
    // A text set during a download waits here; once the flag clears, the comparison below sees it
    // and replaces the older result.
    if (isQrImageBeingGenerated) return;
    const std::string& text = data();
    if (instanceData != text) {
        spriteQR.reset();
        instanceData = text;
        if (!instanceData.empty()) Download();
    } else if (!instanceData.empty() && !spriteQR) {
        // The text is unchanged but there is no sprite, so the last download failed and is tried
        // again.
        Download();
    }
}

engine::Task<> VelloraQRCodeBehavior::Download() {
    using Telemetry::TelemetryEventNames;
    using Telemetry::TelemetryParametersNames;
    Telemetry::TelemetryManager::AddEvent(TelemetryEventNames::VID_IDENTITY_FLOW_START,
                                          Telemetry::MakeKeyProps(TelemetryParametersNames::VID_IDENTITY_FLOW_START, "badge", "qr"));
    // Set before the first wait, or the next frame's Check would start a second download.
    isQrImageBeingGenerated = true;
    // This copy of the flag outlives the component. After a wait it must be tested before any
    // member is touched.
    auto alive = alive_;
    auto request = engine::web::WebRequest::GetTexture(CodeUrl(), kMaxQrBytes);
    request->SetTimeout(VLApiUtility::Settings().defaultTimeoutSeconds);
    co_await RunRequest(*request);
    if (!*alive) co_return;
    auto result = request->result();
    if (result == engine::web::WebRequestResult::ConnectionError || result == engine::web::WebRequestResult::ProtocolError) {
        engine::Debug::LogError("VelloraQRCodeBehavior - " + request->error());
        VLApiUtility::ShowFailedDialogWithRetryButtonAndCustomText(nullptr, "QR Error", request->error());
    } else {
        int width = 0, height = 0;
        std::string why;
        std::shared_ptr<engine::render::Texture2D> texture;
        if (result == engine::web::WebRequestResult::Success && ReadPngSize(request->downloadData(), width, height) &&
            (texture = engine::web::DownloadedTexture(*request, why, kMaxQrSide))) {
            texture->name = "QR";
            texture->filterMode = engine::render::FilterMode::Point;
            spriteQR = engine::render::Sprite::Create(texture, engine::Rect(0, 0, float(texture->width), float(texture->height)),
                                                      engine::Vector2(0.5f, 0.5f));
            if (auto* image = qrImage.Get()) image->SetSprite(spriteQR);
            // Success clears the flag at once and skips the failure delay below.
            isQrImageBeingGenerated = false;
            co_return;
        }
        engine::Debug::LogError("Failed to decode QR image");
        VLApiUtility::ShowFailedDialogWithRetryButtonAndCustomText(nullptr, "Error QR", request->error());
    }
    // The flag stays set while waiting, so Check cannot retry, and raise the dialog again, on
    // every frame.
    co_await engine::Task<>::Delay(failureDelayMs);
    if (*alive) isQrImageBeingGenerated = false;
}

} // namespace Vellora::Common

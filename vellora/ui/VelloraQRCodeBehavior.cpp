#include "vellora/ui/VelloraQRCodeBehavior.h"

#include "engine/core/Log.h"
#include "engine/core/WorldLocal.h"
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
struct QrStatics {
    std::string data;
    std::string correctionLevel = "low";
};
QrStatics& Statics() { return engine::WorldStatic<QrStatics>(); }

std::string Hex(const engine::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

std::uint32_t BigEndian(std::span<const std::uint8_t> b, size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
} // namespace

void VelloraQRCodeBehavior::SetDataForQRCode(const std::string& dataToSet) {
    DevLog::Verbose("VelloraQRCodeBehavior - new QR data set");
    Statics().data = dataToSet;
}
const std::string& VelloraQRCodeBehavior::data() { return Statics().data; }
std::string& VelloraQRCodeBehavior::correctionLevel() { return Statics().correctionLevel; }

bool VelloraQRCodeBehavior::ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return false;
    if (BigEndian(bytes, 8) != 13 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
    std::uint32_t w = BigEndian(bytes, 16), h = BigEndian(bytes, 20);
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxQrSide) || h > static_cast<std::uint32_t>(kMaxQrSide))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int VelloraQRCodeBehavior::DetectModuleSize(int width, int height) {
    for (int n = 21; n <= 177; n += 4)
        if (width % n == 0 && height % n == 0) return width / n;
    int g = std::gcd(width, height);
    return g < 2 ? 1 : g;
}

std::string VelloraQRCodeBehavior::CodeUrl() const {
    std::string url = VLApiUtility::VLAPIBaseUrlMedia() + "/qrcode?" + "data=" + engine::web::FormUrlEncode(data()) + "&" +
                      "background=" + engine::web::FormUrlEncode(Hex(bgColor)) + "&" +
                      "color=" + engine::web::FormUrlEncode(Hex(fgColor)) + "&";
    if (!correctionLevel().empty()) url += "correctionLevel=" + engine::web::FormUrlEncode(correctionLevel()) + "&";
    return url + "&canvasSize=512";
}

void VelloraQRCodeBehavior::Check() {
    if (isQrImageBeingGenerated) return;
    const std::string& text = data();
    if (instanceData != text) {
        spriteQR.reset();
        instanceData = text;
        if (!instanceData.empty()) Download();
    } else if (!instanceData.empty() && !spriteQR) {
        Download();
    }
}

engine::Task<> VelloraQRCodeBehavior::Download() {
    using Telemetry::TelemetryEventNames;
    using Telemetry::TelemetryParametersNames;
    Telemetry::TelemetryManager::AddEvent(TelemetryEventNames::VID_IDENTITY_FLOW_START,
                                          Telemetry::MakeKeyProps(TelemetryParametersNames::VID_IDENTITY_FLOW_START, "badge", "qr"));
    isQrImageBeingGenerated = true;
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
        auto image = std::make_shared<QrImage>();
        if (result == engine::web::WebRequestResult::Success &&
            ReadPngSize(request->downloadData(), image->width, image->height)) {
            image->png.assign(request->downloadData().begin(), request->downloadData().end());
            spriteQR = std::move(image);
            isQrImageBeingGenerated = false;
            co_return;
        }
        engine::Debug::LogError("Failed to decode QR image");
        VLApiUtility::ShowFailedDialogWithRetryButtonAndCustomText(nullptr, "Error QR", request->error());
    }
    co_await engine::Task<>::Delay(failureDelayMs);
    if (*alive) isQrImageBeingGenerated = false;
}

} // namespace Vellora::Common

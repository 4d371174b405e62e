#pragma once
// The QR image of the media host: a text encoded as a QR symbol and drawn as a PNG with
// a four-module quiet zone, every module the same whole number of pixels. Everything the
// caller passes is bounded before anything is encoded.
#include <cstdint>
#include <string>
#include <vector>

namespace Vellora::Service {

struct QrCodeImageRequest {
    std::string data;
    // "#RRGGBB" (the "#" may be left out).
    std::string background = "#FFFFFF";
    std::string color = "#000000";
    // "low", "medium", "quartile" or "high" (or L, M, Q, H); empty is "low".
    std::string correctionLevel;
    // The side the image aims at; modules are never smaller than one pixel.
    int canvasSize = 512;
};

constexpr size_t kMaxQrDataBytes = 2048;
constexpr int kMinQrCanvas = 64;
constexpr int kMaxQrCanvas = 2048;
constexpr int kQrQuietModules = 4;

// The PNG of `request`; false with `error` for bad input or a text too long for any symbol.
bool RenderQrCodePng(const QrCodeImageRequest& request, std::vector<std::uint8_t>& png, std::string& error);

} // namespace Vellora::Service

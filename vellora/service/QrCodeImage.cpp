/*
 * Checks a QR request, encodes its text with libqrencode and paints the symbol into a pixel buffer
 * that becomes a PNG. The two parsers turn the colour and correction texts into values before any
 * encoding. RenderQrCodePng stops at the first failed step, leaving the reason in its error text,
 * and fills the output bytes only in its last step.
 */
#include "vellora/service/QrCodeImage.h"

#include "engine/text/AsciiCase.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

#include <qrencode.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace Vellora::Service {

namespace {

// The length and hex checks come before std::stoi, which would throw on a non-digit. "#1A2B3C"
// loses its "#" and gives 26, 43, 60 with full alpha; a three-digit form is refused.
bool ParseColor(std::string text, engine::Color32& out) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    auto byte = [&](size_t at) { return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    out = engine::Color32(byte(0), byte(2), byte(4), 255);
    return true;
}

// Compares a lower-cased copy, so "High" and "H" are the same; an unknown word leaves out
// unchanged.
bool ParseLevel(const std::string& text, QRecLevel& out) {
    const std::string t = engine::AsciiLower(text);
    if (t.empty() || t == "low" || t == "l") out = QR_ECLEVEL_L;
    else if (t == "medium" || t == "m") out = QR_ECLEVEL_M;
    else if (t == "quartile" || t == "q") out = QR_ECLEVEL_Q;
    else if (t == "high" || t == "h") out = QR_ECLEVEL_H;
    else return false;
    return true;
}

} // namespace

bool RenderQrCodePng(const QrCodeImageRequest& request, std::vector<std::uint8_t>& png, std::string& error) {
    auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    if (request.data.empty()) return fail("data is empty");
    if (request.data.size() > kMaxQrDataBytes) return fail("data is longer than 2048 bytes");
    // The encoder takes a C string and would stop at the first NUL, silently dropping the rest.
    if (request.data.find('\0') != std::string::npos) return fail("data holds a NUL");
    engine::Color32 background, color;
    if (!ParseColor(request.background, background)) return fail("background is not #RRGGBB");
    if (!ParseColor(request.color, color)) return fail("color is not #RRGGBB");
    QRecLevel level = QR_ECLEVEL_L;
    if (!ParseLevel(request.correctionLevel, level)) return fail("correctionLevel is not low, medium, quartile or high");
    if (request.canvasSize < kMinQrCanvas || request.canvasSize > kMaxQrCanvas)
        return fail("canvasSize is outside 64..2048");

    // Version 0 lets the library pick the smallest symbol that fits. Stronger correction leaves
    // less room, so a text within the byte limit can still fail at the higher levels.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString(request.data.c_str(), 0, level, QR_MODE_8, 1),
                                                        &QRcode_free);
    if (!code) return fail("data does not fit a QR symbol");

    const int modules = code->width + 2 * kQrQuietModules;
    // Whole-number scaling may miss the requested side: 21 modules plus the margins make 29, so
    // 512 gives scale 17 and side 493. A 177-module symbol on a canvas of 64 would give 0, hence
    // the floor of 1 and a side of 185.
    const int scale = std::max(1, request.canvasSize / modules);
    const int side = modules * scale;
    engine::render::Texture2D image(side, side);
    std::vector<engine::Color32> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), background);
    for (int row = 0; row < code->width; ++row)
        for (int col = 0; col < code->width; ++col) {
            // Only the lowest bit says whether a module is dark; libqrencode uses the other bits
            // for its own marks.
            if (!(code->data[row * code->width + col] & 1)) continue;
            // Texture rows count from the bottom; the symbol's first row is the image's top.
            const int top = (row + kQrQuietModules) * scale, left = (col + kQrQuietModules) * scale;
            for (int y = top; y < top + scale; ++y)
                std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>((side - 1 - y) * side + left), scale, color);
        }
    image.SetPixels32(pixels);
    png = image.EncodeToPNG();
    if (png.empty()) return fail("the image could not be encoded");
    return true;
}

} // namespace Vellora::Service

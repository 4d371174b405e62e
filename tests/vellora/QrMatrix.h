#pragma once
// Reads a QR image back into its module matrix: the quiet zone, the module size and the
// dark modules, with the checks that make it a QR symbol (three finder patterns in the
// right corners, the timing rows).
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vellora_test {

struct QrMatrix {
    int modules = 0;   // symbol width, 17 + 4 x version
    int moduleSize = 0; // pixels
    int quietZone = 0;  // modules
    std::vector<std::vector<bool>> dark;
};

// A module pixel: any colour but the quiet zone's (the top-left pixel).
inline bool IsDark(const engine::render::Texture2D& t, int x, int yFromTop) {
    auto p = t.GetPixel32(x, t.height - 1 - yFromTop), q = t.GetPixel32(0, t.height - 1);
    return p.r != q.r || p.g != q.g || p.b != q.b;
}

// None with `why` when the image is no QR symbol seen the right way up.
inline std::optional<QrMatrix> ReadQrMatrix(const engine::render::Texture2D& t, std::string& why) {
    QrMatrix m;
    int start = 0;
    while (start < t.width && start < t.height && !IsDark(t, start, start)) ++start;
    int run = 0;
    while (start + run < t.width && IsDark(t, start + run, start)) ++run;
    if (run == 0 || run % 7 != 0) return why = "no finder pattern at the top left", std::nullopt;
    m.moduleSize = run / 7;
    if (start % m.moduleSize != 0 || t.width != t.height || t.width % m.moduleSize != 0)
        return why = "modules are not whole pixels", std::nullopt;
    m.quietZone = start / m.moduleSize;
    m.modules = t.width / m.moduleSize - 2 * m.quietZone;
    if (m.modules < 21 || (m.modules - 17) % 4 != 0) return why = "a symbol width of " + std::to_string(m.modules), std::nullopt;
    m.dark.assign(static_cast<size_t>(m.modules), std::vector<bool>(static_cast<size_t>(m.modules)));
    for (int r = 0; r < m.modules; ++r)
        for (int c = 0; c < m.modules; ++c)
            m.dark[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                IsDark(t, (c + m.quietZone) * m.moduleSize + m.moduleSize / 2, (r + m.quietZone) * m.moduleSize + m.moduleSize / 2);
    auto finder = [&](int top, int left) {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                int ring = std::max(std::abs(r - 3), std::abs(c - 3));
                if (m.dark[static_cast<size_t>(top + r)][static_cast<size_t>(left + c)] != (ring != 2)) return false;
            }
        return true;
    };
    const int far = m.modules - 7;
    if (!finder(0, 0) || !finder(0, far) || !finder(far, 0)) return why = "a finder pattern is missing", std::nullopt;
    if (finder(far, far)) return why = "a finder pattern at the bottom right", std::nullopt;
    for (int i = 8; i < m.modules - 8; ++i)
        if (m.dark[6][static_cast<size_t>(i)] != (i % 2 == 0) || m.dark[static_cast<size_t>(i)][6] != (i % 2 == 0))
            return why = "the timing pattern is broken", std::nullopt;
    return m;
}

} // namespace vellora_test

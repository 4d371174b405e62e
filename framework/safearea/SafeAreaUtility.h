#pragma once
// The program's safe area: the platform's safe-area rectangle (screen pixels, origin
// bottom left), narrowed and centred to an aspect ratio of at most 21:9. Cached per
// world until the platform reports a different rectangle.
#include "engine/math/Rect.h"

namespace KestrumGames::UI::Common {

class SafeAreaUtility {
public:
    static constexpr float kReferenceAspectRatio = 16.0f / 9.0f;
    static constexpr float kMinSupportedAspectRatio = 1.0f;
    static constexpr float kMaxSupportedAspectRatio = 21.0f / 9.0f;

    static engine::Rect GetSafeArea();

    // The side insets of the program's safe area on a screen `screenWidth` pixels wide.
    struct Insets {
        float left = 0;
        float right = 0;
        // The larger of the two.
        float mirrored = 0;
    };
    static Insets GetInsets(const engine::Rect& safeArea, float screenWidth);
};

} // namespace KestrumGames::UI::Common

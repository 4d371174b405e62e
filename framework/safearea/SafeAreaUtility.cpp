/*
 * Derives the program's safe area from the platform's and measures its distance to the screen
 * sides. GetSafeArea recomputes only when the platform rectangle differs from the one remembered
 * for the current world, so calling it every frame is cheap.
 */
#include "framework/safearea/SafeAreaUtility.h"

#include "engine/base/WorldLocal.h"
#include "engine/render/Screen.h"

namespace KestrumGames::UI::Common {

namespace {

struct SafeAreaCache {
    // Both start as zero, so a platform rectangle of all zeros matches at once and returns zeros.
    engine::Rect previousPlatformSafeArea{0, 0, 0, 0};
    engine::Rect cachedFinalSafeArea{0, 0, 0, 0};
};

bool SameUtilityRect(const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

engine::Rect SafeAreaUtility::GetSafeArea() {
    SafeAreaCache& cache = engine::WorldStatic<SafeAreaCache>();
    engine::Rect r = engine::render::Screen::safeArea();
    if (SameUtilityRect(r, cache.previousPlatformSafeArea)) return cache.cachedFinalSafeArea;
    cache.previousPlatformSafeArea = r;
    // A safe area without height has no aspect ratio to narrow.
    if (r.height > 0) {
        const float aspect = r.width / r.height;
        if (aspect > kMaxSupportedAspectRatio) {
            // For 2600 by 1000 the excess is about 267: x moves right by 133 and the width becomes
            // 2333.
            const float excess = r.height * (aspect - kMaxSupportedAspectRatio);
            r.x += excess * 0.5f;
            r.width -= excess;
        }
    }
    cache.cachedFinalSafeArea = r;
    return r;
}

// Nothing is clamped: a rectangle reaching past a screen edge gives a negative inset on that side.
SafeAreaUtility::Insets SafeAreaUtility::GetInsets(const engine::Rect& s, float screenWidth) {
    Insets insets;
    insets.left = s.x;
    insets.right = screenWidth - (s.x + s.width);
    insets.mirrored = insets.left > insets.right ? insets.left : insets.right;
    return insets;
}

} // namespace KestrumGames::UI::Common

#pragma once
// The graphics settings' back end: the option lists the settings screen offers, the
// preference keys and default indices of the player's choices, and the setters that apply a
// choice. It applies the stored choices when it starts and lives for the whole run.
#include "engine/assets/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/render/Screen.h"
#include "game/utilities/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class RenderPipelineAsset;
}

namespace KestrumGames::Graphics {

class GraphicsQualityConfig : public engine::Asset {
    ENGINE_ASSET(GraphicsQualityConfig)

public:
    struct WindowModeInfo {
        engine::render::FullScreenMode Mode = engine::render::FullScreenMode::Windowed;
        std::string Label;
        void Reflect(engine::FieldVisitor& v);
    };
    struct QualitySettingInfo {
        int Level = 0;
        std::string Label;
        void Reflect(engine::FieldVisitor& v);
    };
    struct VSyncSettingInfo {
        bool VSync = false;
        std::string Label;
        void Reflect(engine::FieldVisitor& v);
    };
    struct FPSLimitSettingInfo {
        int FPSLimit = -1;
        std::string Label;
        void Reflect(engine::FieldVisitor& v);
    };
    struct MSAASettingInfo {
        int MSAA = 1;
        std::string Label;
        void Reflect(engine::FieldVisitor& v);
    };

    std::vector<WindowModeInfo> WindowModes;
    std::vector<QualitySettingInfo> StandaloneQualitySettings;
    std::vector<QualitySettingInfo> AndroidQualitySettings;
    std::vector<QualitySettingInfo> IOSQualitySettings;
    std::vector<VSyncSettingInfo> VSyncSettings;
    std::vector<FPSLimitSettingInfo> FPSLimitSettings;
    std::vector<MSAASettingInfo> MSAASettings;

    // The list the game offers.
    const std::vector<QualitySettingInfo>& GetQualitySettingsForPlatform() const { return AndroidQualitySettings; }
    void Reflect(engine::FieldVisitor& v) override;
};

class GraphicsQualityManager : public Utils::Singleton<GraphicsQualityManager> {
    ENGINE_COMPONENT(GraphicsQualityManager)

public:
    engine::Ref<GraphicsQualityConfig> config;
    std::string windowModePrefKey, resolutionPrefKey, qualitySettingPrefKey, vsyncPrefKey, fpsLimitPrefKey, msaaPrefKey;
    int windowModeDefaultValue = 0;
    int fpsLimitDefaultValue = 0;
    int msaaDefaultValue = 0;
    int standaloneQualitySettingDefaultValue = 0;
    int androidQualitySettingDefaultValue = 0;
    int iOSQualitySettingDefaultValue = 0;
    bool vsyncDefaultValue = false;

    bool IsPersistentSingleton() const override { return true; }

    static GraphicsQualityConfig* Config();
    static std::string WindowModePrefKey();
    static std::string ResolutionPrefKey();
    static std::string QualitySettingPrefKey();
    static std::string VSyncPrefKey();
    static std::string FPSLimitPrefKey();
    static std::string MSAAPrefKey();
    static int WindowModeDefaultValue();
    static int ResolutionDefaultValue();
    static int QualitySettingDefaultValue();
    static bool VSyncDefaultValue();
    static int FPSLimitDefaultValue();
    static int MSAADefaultValue();

    // An index into a list of `count` entries: clamped, negative values to 0.
    static int ClampIndex(int index, size_t count);

    void SetWindowMode(engine::render::FullScreenMode mode);
    void SetResolution(int width, int height);
    void SetQualitySetting(int level);
    void SetVSync(bool vsync);
    void SetFPSLimit(int fpsLimit);
    // The current quality level draws with `msaa` samples for this run.
    void SetMSAA(int msaa);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    // One run-time copy of each level's pipeline, reused by every later change.
    std::map<int, std::shared_ptr<engine::render::RenderPipelineAsset>> pipelineCopies_;
};

} // namespace KestrumGames::Graphics

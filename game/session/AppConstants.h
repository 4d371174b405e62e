#pragma once
// Process-wide configuration that exists from the first frame: the run mode and a few
// fixed identifiers and links; and the build's changeset number as a content asset.
#include "engine/assets/Asset.h"

#include <cstdint>
#include <string>

namespace Orvane {

class AppConstants {
public:
    enum class RunModeType { Debug = 0, Playtest = 1, Release = 2 };

    // Debug when the process starts.
    static RunModeType RunMode();
    static void SetRunModeValue(RunModeType mode);
    // Sets the run mode; writes "DevelopmentBuildMode" (and saves the preferences) only when
    // the stored value (clamped to 0..2, 0 when absent) differs from the mode in force before.
    static void SetRunMode(RunModeType runModeType);

    // Under the publisher's web host (a setting).
    static std::string TermsOfServiceURL();
    static std::string PrivacyPolicyURL();
    static void SetPublisherWebHost(const std::string& host);
    static std::string SupportDeskDomainName;
    static std::string SupportDeskAppId;

    static constexpr const char* EVENT_SUPPORT_VIEW_SHOWN = "EVENT_SUPPORT_VIEW_SHOWN";
    static constexpr const char* EVENT_SUPPORT_VIEW_HIDDEN = "EVENT_SUPPORT_VIEW_HIDDEN";
};

} // namespace Orvane

namespace BuildSupport {

class BuildTimeInfoManifest : public engine::Asset {
    ENGINE_ASSET(BuildTimeInfoManifest)

public:
    // The source changeset of the build; 0 or less means unknown.
    std::int32_t PlasticChangesetNumber = -1;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace BuildSupport

#pragma once
// A world with the publisher's hosts pointed at a scripted loopback server, in-memory
// preferences and credentials, and a frame pump for the request loop.
#include "engine/core/PlayerPrefs.h"
#include "engine/async/Task.h"
#include "engine/platform/CredentialStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"
#include "vellora/rest/DevLog.h"
#include "vellora/rest/VLApiUtility.h"

#include <chrono>
#include <functional>
#include <thread>

namespace vellora_test {

class VelloraFixture : public testkit::WorldFixture {
protected:
    VelloraFixture() {
        engine::PlayerPrefs::UseInMemoryStore();
        engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
        Vellora::Common::VLApiUtility::SetLoopbackBaseUrl(server.BaseUrl());
        Vellora::Common::DevLog::SetVerboseEnabled(true);
        Vellora::Common::VLApiUtility::SetRetryPopupPresenter(
            [this](const std::string& title, const std::string&, std::function<void()> retry) {
                popups.push_back(title);
                pendingRetries.push_back(std::move(retry));
            });
    }

    // Steps frames until `done` holds; false when `limit` (a failure guard) passes first.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Await(const engine::Task<>& task, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        return PumpUntil([&] { return task.IsCompleted(); }, limit);
    }
    // Runs the retries the popups asked for.
    void ConfirmPopups() {
        auto retries = std::move(pendingRetries);
        pendingRetries.clear();
        for (auto& r : retries) r();
    }

    testkit::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    testkit::LoopbackHttpServer server;
    std::vector<std::string> popups;
    std::vector<std::function<void()>> pendingRetries;
};

} // namespace vellora_test

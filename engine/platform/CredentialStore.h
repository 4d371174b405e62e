#pragma once
// Secrets the game keeps between runs (the account's refresh token). They never go to
// the preferences file and never to the log: no value, and no error text built from one.
//
// Stores: the desktop's secret service (through libsecret) when the session bus offers
// one; else a file only the user can read ("<configPath>/private/credentials.json",
// folder 0700, file 0600, replaced atomically on every change, each change read and written
// under an advisory lock of the folder so games running at once lose none); an in-memory store for
// tests. Each world has its own current store; a fresh world starts with an in-memory
// one and the game's start-up points it at the system's with Credentials::UseSystemStore.
#include <memory>
#include <string>

namespace engine::platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Empty when there is no entry (or it cannot be read; a warning says why).
    virtual std::string Read(const std::string& key) = 0;
    // False with a warning when it could not be stored; the previous value then stays.
    virtual bool Write(const std::string& key, const std::string& value) = 0;
    // True when no entry is left (also when there was none).
    virtual bool Delete(const std::string& key) = 0;
    // "memory", "file" or "secret service".
    virtual const char* Kind() const = 0;

    static std::shared_ptr<CredentialStore> InMemory();
    // Empty path: the default file under the config folder.
    static std::shared_ptr<CredentialStore> OpenFile(const std::string& path = {});
    static std::string DefaultFilePath();
    // Null when no session bus or no secret service is there.
    static std::shared_ptr<CredentialStore> OpenSecretService();
    // The secret service when there is one, else the file.
    static std::shared_ptr<CredentialStore> OpenSystem();
};

// The current world's store, with static spelling.
class Credentials {
public:
    static std::string Read(const std::string& key);
    static bool Write(const std::string& key, const std::string& value);
    static bool Delete(const std::string& key);

    // An in-memory store is made when none was set.
    static std::shared_ptr<CredentialStore> Store();
    static void SetStore(std::shared_ptr<CredentialStore> store);
    static std::shared_ptr<CredentialStore> UseSystemStore();
};

} // namespace engine::platform

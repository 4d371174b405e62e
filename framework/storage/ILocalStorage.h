#pragma once
// Whole-file storage under a root folder: text (UTF-8) or bytes, synchronously or as
// tasks. Writes never touch the target in place.
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KestrumGames::LocalStorage {

using Bytes = std::vector<std::uint8_t>;

class ILocalStorage {
public:
    virtual ~ILocalStorage() = default;

    virtual bool Exists(const std::string& fileName) = 0;
    virtual std::string ReadText(const std::string& fileName) = 0;
    virtual Bytes ReadBytes(const std::string& fileName) = 0;
    virtual void WriteText(const std::string& fileName, const std::string& text) = 0;
    virtual void WriteBytes(const std::string& fileName, const Bytes& bytes) = 0;
    // An absent file is no error.
    virtual void Delete(const std::string& fileName) = 0;
    virtual engine::Task<std::string> ReadTextAsync(const std::string& fileName, engine::CancellationToken token = {}) = 0;
    virtual engine::Task<Bytes> ReadBytesAsync(const std::string& fileName, engine::CancellationToken token = {}) = 0;
    virtual engine::Task<> WriteTextAsync(const std::string& fileName, const std::string& text,
                                          engine::CancellationToken token = {}) = 0;
    virtual engine::Task<> WriteBytesAsync(const std::string& fileName, const Bytes& bytes,
                                           engine::CancellationToken token = {}) = 0;
};

} // namespace KestrumGames::LocalStorage

#pragma once
// The input a peer gives for one tick, as the words of the game's input record.
#include "engine/net/NetworkWords.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine::net {

class NetworkInput {
public:
    template <NetworkValue T>
    void Set(const T& input) {
        words_.assign(NetworkWords<T>::Words, 0u);
        NetworkWords<T>::Write(words_.data(), input);
        type_ = &typeid(T);
    }
    // False when nothing was set or another type was.
    template <NetworkValue T>
    bool TryGet(T& out) const {
        if (!type_ || *type_ != typeid(T)) return false;
        NetworkWords<T>::Read(words_.data(), out);
        return true;
    }
    bool IsSet() const { return type_ != nullptr; }
    void Clear() {
        words_.clear();
        type_ = nullptr;
    }

private:
    std::vector<std::uint32_t> words_;
    const std::type_info* type_ = nullptr;
};

} // namespace engine::net

#pragma once
// The plumbing of networked properties. A property registers with its behaviour when it
// is constructed, so a class's declaration order is its layout in the state buffer. Its
// words exist once the object is spawned; reading or writing before that raises
// InvalidOperationException naming the class and the property.
#include "engine/net/WirePrecision.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine::net {

class NetworkBehaviour;
class NetworkRunner;

namespace detail {

class NetworkedProperty {
public:
    NetworkedProperty(NetworkBehaviour* owner, const char* name, int words);
    virtual ~NetworkedProperty() = default;
    NetworkedProperty(const NetworkedProperty&) = delete;
    NetworkedProperty& operator=(const NetworkedProperty&) = delete;

    const char* Name() const { return name_; }
    int WordCount() const { return words_; }
    // Position of the first word within the owner's words.
    int Offset() const { return offset_; }
    NetworkBehaviour* Owner() const { return owner_; }

    // Runs in the render step of every peer when the property's value was seen to change.
    void SetChangeHook(std::function<void()> hook);
    bool HasChangeHook() const { return static_cast<bool>(changed_); }
    void RaiseChanged() const {
        if (changed_) changed_();
    }

    const std::uint32_t* ReadWords() const;
    // The property's words for writing; marks the object as written. A write on a peer
    // without state authority changes its local copy only.
    std::uint32_t* WriteWords();
    // Fills `words` with the authored start value.
    virtual void WriteDefault(std::uint32_t* words) const = 0;

    // How the words travel; null when exactly. Raises ArgumentException when the precision
    // reaches beyond the property's words.
    const WirePrecision* Precision() const { return precision_.get(); }
    void SetPrecision(const WirePrecision& precision);

private:
    friend class engine::net::NetworkBehaviour;
    friend class engine::net::NetworkRunner;
    NetworkBehaviour* owner_;
    const char* name_;
    int words_;
    int offset_ = 0;
    std::function<void()> changed_;
    std::unique_ptr<WirePrecision> precision_;
};

// Where a collection keeps its words: its own array when it is a value (a copy, a field of
// a struct), or the state buffer when it is a networked property of a behaviour.
template <int W>
class WordStorage {
public:
    static constexpr int Words = W;

    WordStorage() = default;
    WordStorage(NetworkBehaviour* owner, const char* name) : binding_(std::make_unique<Binding>(owner, name)) {}
    WordStorage(const WordStorage& other) {
        const std::uint32_t* src = other.Data();
        std::copy(src, src + W, own_.begin());
    }
    WordStorage& operator=(const WordStorage& other) {
        if (this == &other) return *this;
        std::array<std::uint32_t, W> copy;
        const std::uint32_t* src = other.Data();
        std::copy(src, src + W, copy.begin());
        std::copy(copy.begin(), copy.end(), Mutable());
        return *this;
    }

    // Whether this is a networked property (rather than a value).
    bool IsProperty() const { return binding_ != nullptr; }
    const detail::NetworkedProperty* Property() const { return binding_.get(); }

protected:
    const std::uint32_t* Data() const { return binding_ ? binding_->ReadWords() : own_.data(); }
    std::uint32_t* Mutable() { return binding_ ? binding_->WriteWords() : own_.data(); }
    void SetHook(std::function<void()> hook) {
        if (binding_) binding_->SetChangeHook(std::move(hook));
    }

private:
    struct Binding final : NetworkedProperty {
        Binding(NetworkBehaviour* owner, const char* name) : NetworkedProperty(owner, name, W) {}
        void WriteDefault(std::uint32_t* words) const override { std::fill(words, words + W, 0u); }
    };
    std::array<std::uint32_t, W> own_{};
    std::unique_ptr<Binding> binding_;
};

} // namespace detail

} // namespace engine::net

#pragma once
// Configuration assets: named data objects authored as files under content/, that
// outlive scenes and may hold run-time state. Each world (peer) has its own instances.
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Asset : public Object {
public:
    Asset() = default;

    // Lists the authored fields.
    virtual void Reflect(FieldVisitor&) {}
    // After the fields were read from the file (references to other assets resolved).
    virtual void OnAfterLoad() {}
    // Before the fields are written.
    virtual void OnBeforeSave() {}
    // An object inside the asset, named by the "#name" end of a content path
    // ("audio/Main.mixer.json#Music"); null when it has none of that name.
    virtual Object* FindSubObject(const std::string&) { return nullptr; }
    // The qualified C++ name; set by ENGINE_ASSET.
    virtual const char* AssetTypeName() const { return "engine::Asset"; }

    // The content path the asset was loaded from; empty for one made at run time.
    const std::string& assetPath() const { return assetPath_; }

    // A new asset made at run time, kept by the current world until it shuts down.
    template <class T>
    static T* CreateInstance() {
        static_assert(std::is_base_of_v<Asset, T>);
        return static_cast<T*>(Keep(std::make_unique<T>()));
    }

protected:
    // Destroyed: the world's store forgets its path (a later load reads the file again)
    // and frees it at the next Resources::UnloadUnusedAssets or when the world shuts down.
    void DestroyNow() override;

private:
    friend class AssetDatabase;
    static Asset* Keep(std::unique_ptr<Asset> asset);
    std::string assetPath_;
};

// Declares the type name of an asset class (the qualified C++ name).
#define ENGINE_ASSET(Type)                                                                                      \
public:                                                                                                         \
    const char* AssetTypeName() const override { return ::engine::detail::CppTypeName<Type>(); }             \
                                                                                                                \
private:

} // namespace engine

#pragma once
// Field annotations for the scene editor's inspector. The running game never reads them;
// they carry only their arguments.
#include <string>
#include <utility>

namespace Orvane::Utilities {

class ButtonAttribute {
public:
    explicit ButtonAttribute(std::string methodName) : methodName_(std::move(methodName)) {}
    const std::string& MethodName() const { return methodName_; }

private:
    std::string methodName_;
};

} // namespace Orvane::Utilities

namespace Utility {

class ReadOnlyAttribute {};

class ShowInInspectorAttribute {
public:
    explicit ShowInInspectorAttribute(bool isReadOnly = false) : IsReadOnly_(isReadOnly) {}
    bool IsReadOnly() const { return IsReadOnly_; }
    void SetIsReadOnly(bool value) { IsReadOnly_ = value; }

private:
    bool IsReadOnly_;
};

} // namespace Utility

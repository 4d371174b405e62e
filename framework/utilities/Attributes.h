#pragma once
// Annotations for the editor's inspector: a button that calls a named method, and an
// information box. The running game only carries their arguments.
#include <string>

namespace Attributes {

class InlineButtonAttribute {
public:
    static inline float kDefaultButtonWidth = 80;

    InlineButtonAttribute(std::string methodName, std::string buttonTitle)
        : MethodName(std::move(methodName)), ButtonTitle(std::move(buttonTitle)), _buttonWidth(kDefaultButtonWidth) {}

    float ButtonWidth() const { return _buttonWidth; }
    void SetButtonWidth(float value) { _buttonWidth = value; }

    std::string MethodName;
    std::string ButtonTitle;

private:
    float _buttonWidth;
};

class InfoBoxAttribute {
public:
    explicit InfoBoxAttribute(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

} // namespace Attributes

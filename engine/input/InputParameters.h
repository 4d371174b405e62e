#pragma once
// Named lists with parameters, as processors, interactions and composites are written in
// bindings: "ScaleVector2(x=0.02,y=0.02),InvertVector2(invertX=false,invertY=true)".
// Numbers use "." as the decimal point whatever the locale; booleans are true or false.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::input {

struct NamedValue {
    enum class Kind { Number, Boolean };
    std::string name;
    Kind kind = Kind::Number;
    double number = 0;
    bool boolean = false;
    std::string text; // as written
};

struct NameAndParameters {
    std::string name;
    std::vector<NamedValue> parameters;

    // "Name(a=1,b=true)", or just "Name" without parameters.
    std::string ToString() const;

    // One entry. FormatException naming the text on bad syntax.
    static NameAndParameters Parse(std::string_view text);
    // A comma-separated list; an empty or blank text gives an empty list.
    static std::vector<NameAndParameters> ParseMultiple(std::string_view text);
};

// The parameters an object accepts, bound to its fields, so a parsed list can be applied.
class InputParameters {
public:
    void Add(std::string_view name, float& field);
    void Add(std::string_view name, int& field);
    void Add(std::string_view name, bool& field);

    // Sets the fields named in `values` (names compare case-insensitively). ArgumentException
    // for a name the object does not have or a value of the wrong kind; `owner` names the
    // object in the message.
    void Apply(const std::vector<NamedValue>& values, std::string_view owner) const;

private:
    struct Entry {
        std::string name;
        std::variant<float*, int*, bool*> field;
    };
    std::vector<Entry> entries_;
};

} // namespace engine::input

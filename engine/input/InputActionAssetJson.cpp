// Reading action assets from JSON, format version 1.
#include "engine/input/InputActionAsset.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputParameters.h"
#include "engine/input/InputText.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace engine::input {

namespace {

using Json = nlohmann::json;

// Never returns, which lets ParseType end on a call to it and lets callers use a value straight
// after its check.
[[noreturn]] void Fail(const std::string& reason) { throw FormatException("Invalid input action asset: " + reason); }

// An absent key and an explicit null both give the fallback. A value of another type is refused,
// not converted, so a name of 5 is an error. An empty string in the file is returned as it is and
// does not trigger the fallback.
std::string String(const Json& object, const char* key, const std::string& where, const std::string& fallback = {}) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_string()) Fail(where + " has a '" + key + "' that is not text");
    return it->get<std::string>();
}

bool Bool(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return false;
    if (!it->is_boolean()) Fail(where + " has a '" + key + "' that is not true or false");
    return it->get<bool>();
}

// Null stands for an absent or null list, which callers treat as an empty one. The pointer leads
// into the parsed document, so it is valid only while that document lives.
const Json* List(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) Fail(where + " has a '" + key + "' that is not a list");
    return &*it;
}

// Parses only to test the text and drops the result; callers store the original string. The error
// is thrown again with the place in the asset in front.
void CheckList(const std::string& textIn, const std::string& what, const std::string& where) {
    try {
        NameAndParameters::ParseMultiple(textIn);
    } catch (const FormatException& e) {
        Fail(where + " has " + what + " that do not parse: " + e.what());
    }
}

// The match is case-sensitive: "button" is refused, while a missing or empty type means Value.
InputActionType ParseType(const std::string& type, const std::string& where) {
    if (type.empty() || type == "Value") return InputActionType::Value;
    if (type == "Button") return InputActionType::Button;
    if (type == "PassThrough") return InputActionType::PassThrough;
    Fail(where + " has the unknown type '" + type + "' (expected Value, Button or PassThrough)");
}

} // namespace

// Fills maps through their private parts, so a loaded asset is built exactly as authored.
struct InputActionAssetReader {
    static void ReadMap(InputActionAsset& asset, const Json& jm, size_t index);
};

// Actions are read before bindings because a binding's action is looked up in the map as soon as
// the binding is read. An error can leave the map half filled.
void InputActionAssetReader::ReadMap(InputActionAsset& asset, const Json& jm, size_t index) {
    if (!jm.is_object()) Fail("map " + std::to_string(index) + " is not an object");
    std::string mapName = String(jm, "name", "map " + std::to_string(index));
    // A name of blanks alone counts as missing, but an accepted name is stored untrimmed.
    if (text::Trim(mapName).empty()) Fail("map " + std::to_string(index) + " has no name");
    // The lookup ignores case and also matches ids, so "ui" after "UI" is refused, as is a name
    // equal to an earlier map's id.
    if (asset.FindActionMap(mapName)) Fail("the map name '" + mapName + "' is used twice");
    std::string mapWhere = "map '" + mapName + "'";
    InputActionMap& map = asset.AddActionMap(mapName, String(jm, "id", mapWhere));

    if (const Json* actions = List(jm, "actions", mapWhere))
        for (size_t i = 0; i < actions->size(); ++i) {
            const Json& ja = (*actions)[i];
            // The position identifies the action until its name is known; later messages use the
            // form 'Player/Jump' instead.
            std::string where = mapWhere + " action " + std::to_string(i);
            if (!ja.is_object()) Fail(where + " is not an object");
            std::string name = String(ja, "name", where);
            if (text::Trim(name).empty()) Fail(where + " has no name");
            where = "action '" + mapName + "/" + name + "'";
            if (map.FindAction(name)) Fail(where + " is defined twice");
            // The empty third argument makes AddAction create no binding. Bindings come only from
            // the map's own list below.
            InputAction& action = map.AddAction(name, ParseType(String(ja, "type", where), where), {},
                                                String(ja, "id", where));
            action.SetExpectedControlType(String(ja, "expectedControlType", where));
            std::string processors = String(ja, "processors", where);
            CheckList(processors, "processors", where);
            action.SetProcessors(processors);
            std::string interactions = String(ja, "interactions", where);
            CheckList(interactions, "interactions", where);
            action.interactions_ = interactions;
            action.SetInitialStateCheck(Bool(ja, "initialStateCheck", where));
        }

    // These two carry state from one binding to the next, because parts belong to the composite
    // before them. The flag is separate from the pointer since a composite without an action
    // leaves the pointer null, yet its parts are still allowed.
    InputAction* compositeAction = nullptr;
    bool inComposite = false;
    if (const Json* bindings = List(jm, "bindings", mapWhere))
        for (size_t i = 0; i < bindings->size(); ++i) {
            const Json& jb = (*bindings)[i];
            std::string where = mapWhere + " binding " + std::to_string(i);
            if (!jb.is_object()) Fail(where + " is not an object");
            InputBinding b;
            b.name = String(jb, "name", where);
            b.id = String(jb, "id", where);
            // Saved overrides are matched to bindings by id, so a binding without an authored one
            // still gets an id.
            if (b.id.empty()) b.id = text::NewGuid();
            b.path = String(jb, "path", where);
            b.interactions = String(jb, "interactions", where);
            b.processors = String(jb, "processors", where);
            b.groups = String(jb, "groups", where);
            b.action = String(jb, "action", where);
            b.isComposite = Bool(jb, "isComposite", where);
            b.isPartOfComposite = Bool(jb, "isPartOfComposite", where);
            where += " ('" + b.path + "')";
            if (b.isComposite && b.isPartOfComposite) Fail(where + " is both a composite and a part of one");
            CheckList(b.processors, "processors", where);
            CheckList(b.interactions, "interactions", where);
            try {
                // A composite's path is a type name with parameters, such as "2DVector(mode=2)",
                // and would be the wrong input for the control path parser. Only the syntax is
                // tested here, not whether the type is registered. A blank path on other bindings
                // is accepted.
                if (b.isComposite) NameAndParameters::Parse(b.path);
                else if (!text::Trim(b.path).empty()) InputControlPath::Parse(b.path);
            } catch (const FormatException& e) {
                Fail(where + " has a path that does not parse: " + e.what());
            }

            InputAction* action = nullptr;
            if (b.isPartOfComposite) {
                if (!inComposite) Fail(where + " is part of a composite but follows no composite binding");
                action = compositeAction;
                // The composite's action replaces whatever the part names, and the part's own text
                // is never looked up.
                if (action) b.action = action->name();
            } else {
                if (!b.action.empty()) {
                    action = map.FindAction(b.action);
                    if (!action) Fail(where + " refers to action '" + b.action + "', which " + mapWhere + " does not have");
                }
                // Both a composite and a plain binding set this, so a plain binding ends the run.
                // In the order composite, up, plain, down, the last one fails because it no longer
                // follows a composite.
                inComposite = b.isComposite;
                compositeAction = action;
            }
            map.bindings_.push_back(std::move(b));
            // The index is taken after the push, so the first binding gets 1 - 1 = 0. Actions keep
            // indices into the map's list, which stay right when the vector reallocates, but
            // depend on the order of its entries.
            if (action) action->bindingIndices_.push_back(int(map.bindings_.size()) - 1);
        }
}

// The asset is built in a local pointer, so an error at any point discards the partial result and
// the caller gets either a complete asset or an exception.
std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view json) {
    Json root;
    try {
        root = Json::parse(json);
    } catch (const Json::exception& e) {
        Fail(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) Fail("the text is not a JSON object");
    auto version = root.find("version");
    if (version == root.end()) Fail("it has no version (expected 1)");
    // The type test comes first so that the conversion runs only on an integer. Both "1" as text
    // and 1.0 are refused.
    if (!version->is_number_integer() || version->get<long long>() != 1)
        Fail("version " + version->dump() + " is not supported (expected 1)");

    auto asset = std::make_shared<InputActionAsset>(String(root, "name", "the asset"));
    if (const Json* maps = List(root, "maps", "the asset"))
        for (size_t i = 0; i < maps->size(); ++i) InputActionAssetReader::ReadMap(*asset, (*maps)[i], i);

    if (const Json* schemes = List(root, "controlSchemes", "the asset"))
        for (size_t i = 0; i < schemes->size(); ++i) {
            const Json& js = (*schemes)[i];
            std::string where = "control scheme " + std::to_string(i);
            if (!js.is_object()) Fail(where + " is not an object");
            std::string name = String(js, "name", where);
            if (text::Trim(name).empty()) Fail(where + " has no name");
            where = "control scheme '" + name + "'";
            if (asset->FindControlSchemeIndex(name) >= 0) Fail(where + " is defined twice");
            std::vector<InputControlScheme::DeviceRequirement> requirements;
            if (const Json* devices = List(js, "devices", where))
                for (size_t d = 0; d < devices->size(); ++d) {
                    const Json& jd = (*devices)[d];
                    std::string dwhere = where + " device " + std::to_string(d);
                    if (!jd.is_object()) Fail(dwhere + " is not an object");
                    InputControlScheme::DeviceRequirement r;
                    r.controlPath = String(jd, "devicePath", dwhere);
                    // Unlike a binding's path, a device path may not be blank.
                    if (text::Trim(r.controlPath).empty()) Fail(dwhere + " has no devicePath");
                    try {
                        InputControlPath::Parse(r.controlPath);
                    } catch (const FormatException& e) {
                        Fail(dwhere + " has a devicePath that does not parse: " + e.what());
                    }
                    r.isOptional = Bool(jd, "isOptional", dwhere);
                    r.isOR = Bool(jd, "isOR", dwhere);
                    requirements.push_back(std::move(r));
                }
            // The group defaults to the scheme's name only when the key is absent or null. The
            // name is not moved into the call, because arguments have no fixed evaluation order
            // and the fallback reads it too.
            asset->AddControlScheme(
                InputControlScheme(name, std::move(requirements), String(js, "bindingGroup", where, name)));
        }
    return asset;
}

// Binary mode hands the bytes to the parser without newline translation. An empty file gives empty
// text, which is not JSON and so ends in a FormatException.
std::shared_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileNotFoundException("Could not find file '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw IOException("Could not read file '" + path + "'");
    try {
        return FromJson(text.str());
    } catch (const FormatException& e) {
        // FromJson does not know where its text came from, so the path is added here.
        throw FormatException(path + ": " + e.what());
    }
}

} // namespace engine::input

/*
 * Writes tagged debug lines for two channels, each with its own switch held in world state. The
 * source_location overloads cut the compiler's signature down to a member name and forward to the
 * string overloads, which share one formatter that also picks the log call.
 */
#include "game/utilities/DebugHelper.h"

#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

namespace {

struct Channels {
    bool vobran = true;
    bool zunn = true;
};

Channels& State() { return engine::WorldStatic<Channels>(); }

bool IsNameChar(char c) {
    // The tilde counts as a name character so that "Menu::~Menu()" gives "~Menu", not "Menu".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

void Print(const char* prefix, const std::string& message, DebugHelper::LogLevel level, std::string_view callerName,
           std::string_view filePath) {
    // Prefix "Zunn: ", path "src/Menu.cpp", member "Refresh" and message "done" make "Zunn: Menu:
    // Refresh: done".
    std::string line = std::string(prefix) + DebugHelper::FileNameWithoutExtension(filePath) + ": " +
                       std::string(callerName) + ": " + message;
    if (level == DebugHelper::LogLevel::warning || level == DebugHelper::LogLevel::error)
        engine::Debug::LogWarning(line);
    else
        engine::Debug::Log(line);
}

} // namespace

bool DebugHelper::VobranLoggingEnabled() { return State().vobran; }
void DebugHelper::SetVobranLoggingEnabled(bool value) { State().vobran = value; }
bool DebugHelper::ZunnLoggingEnabled() { return State().zunn; }
void DebugHelper::SetZunnLoggingEnabled(bool value) { State().zunn = value; }

void DebugHelper::VobranPrint(const std::string& message, LogLevel logLevel, const std::source_location& location) {
    // Tested before MemberName runs, so a channel that is off does not pay for parsing the
    // signature. The string overload tests again because it can be called directly.
    if (!VobranLoggingEnabled()) return;
    VobranPrint(message, logLevel, MemberName(location.function_name()), location.file_name());
}

void DebugHelper::VobranPrint(const std::string& message, LogLevel logLevel, std::string_view callerName,
                              std::string_view filePath) {
    if (!VobranLoggingEnabled()) return;
    Print("Vobran: ", message, logLevel, callerName, filePath);
}

void DebugHelper::ZunnPrint(const std::string& message, LogLevel logLevel, const std::source_location& location) {
    if (!ZunnLoggingEnabled()) return;
    ZunnPrint(message, logLevel, MemberName(location.function_name()), location.file_name());
}

void DebugHelper::ZunnPrint(const std::string& message, LogLevel logLevel, std::string_view callerName,
                            std::string_view filePath) {
    if (!ZunnLoggingEnabled()) return;
    Print("Zunn: ", message, logLevel, callerName, filePath);
}

std::string DebugHelper::MemberName(std::string_view signature) {
    // The compiler's text looks like "void ns::Menu::Refresh(int) const", possibly with
    // template arguments and, inside a lambda, "...::Refresh()::<lambda()>": the member
    // is the name right before the first parameter list outside template brackets.
    int angle = 0;
    // With no parameter list found this stays npos, and substr then keeps the whole signature as
    // the head.
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < signature.size(); ++i) {
        char c = signature[i];
        // Parentheses inside template brackets are skipped: in "std::function<void(int)>
        // Menu::Handler()" the first '(' is at depth 1, so the one after "Handler" is taken.
        if (c == '<') ++angle;
        else if (c == '>' && angle > 0) --angle;
        else if (c == '(' && angle == 0) {
            open = i;
            break;
        }
    }
    std::string_view head = signature.substr(0, open);
    // Strip template arguments written after the name ("Get<int>").
    while (!head.empty() && head.back() == '>') {
        // Walks back to the matching '<'. For "Get<std::pair<int, int>>" the depth goes 1, 2, 1, 0
        // and the cut leaves "Get".
        int depth = 0;
        size_t i = head.size();
        while (i > 0) {
            --i;
            if (head[i] == '>') ++depth;
            else if (head[i] == '<' && --depth == 0) break;
        }
        head = head.substr(0, i);
    }
    size_t end = head.size();
    // Scanning back from the end stops at the first character that cannot be in a name, so "void
    // ns::Menu::Refresh" stops at the colon and gives "Refresh".
    size_t start = end;
    while (start > 0 && IsNameChar(head[start - 1])) --start;
    // "operator()" and the like keep their full spelling.
    size_t op = head.rfind("operator");
    // For "bool Key::operator==" the backward scan finds no name characters, and this moves start
    // to the keyword. The test of the preceding character keeps a name such as "myoperator" from
    // matching in its middle.
    if (op != std::string_view::npos && op + 8 <= end && (op == 0 || !IsNameChar(head[op - 1]))) start = op;
    return std::string(head.substr(start, end - start));
}

std::string DebugHelper::FileNameWithoutExtension(std::string_view filePath) {
    size_t slash = filePath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? filePath : filePath.substr(slash + 1);
    // Searched after the folders are cut, so a dot in a folder name does no harm: "v1.2/Menu"
    // gives "Menu" and "Menu.test.cpp" gives "Menu.test".
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

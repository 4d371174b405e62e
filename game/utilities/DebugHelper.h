#pragma once
// Per-developer debug channels on top of the engine log. A line names its author, the
// source file and the member it was written from, so the two channels can be told apart
// and switched off independently.
#include <source_location>
#include <string>
#include <string_view>

class DebugHelper {
public:
    enum class LogLevel { verbose = 0, log = 1, warning = 2, error = 3 };

    // Both channels are on when a world starts (per world).
    static bool VobranLoggingEnabled();
    static void SetVobranLoggingEnabled(bool value);
    static bool ZunnLoggingEnabled();
    static void SetZunnLoggingEnabled(bool value);

    // The caller's member and file are taken from the call site.
    static void VobranPrint(const std::string& message, LogLevel logLevel = LogLevel::verbose,
                            const std::source_location& location = std::source_location::current());
    static void VobranPrint(const std::string& message, LogLevel logLevel, std::string_view callerName,
                            std::string_view filePath);
    static void ZunnPrint(const std::string& message, LogLevel logLevel = LogLevel::verbose,
                          const std::source_location& location = std::source_location::current());
    static void ZunnPrint(const std::string& message, LogLevel logLevel, std::string_view callerName,
                          std::string_view filePath);

    // "Menu::Refresh(int)" style signatures reduced to the bare member name ("Refresh").
    static std::string MemberName(std::string_view functionSignature);
    // The file name without folders and without its last extension.
    static std::string FileNameWithoutExtension(std::string_view filePath);
};

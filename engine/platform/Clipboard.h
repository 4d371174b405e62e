#pragma once
// The system clipboard's text. While a window is open the system's clipboard is used;
// without one (headless, tests) the text stays inside the process, shared by every world
// as the system clipboard would be.
#include <memory>
#include <string>

namespace engine::platform {

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual std::string GetText() = 0;
    // False when the system refused the text.
    virtual bool SetText(const std::string& text) = 0;
};

class Clipboard {
public:
    // Empty when the clipboard holds no text.
    static std::string GetText();
    static bool SetText(const std::string& text);

    // Null returns to the in-process clipboard (which keeps what it held before).
    static void SetBackend(std::shared_ptr<ClipboardBackend> backend);
};

} // namespace engine::platform

#pragma once
// A text file written line by line that moves aside once it passes a size: "<path>" becomes
// "<path>.1", older ones ".2" … up to `keep` (the oldest dropped), and a new file starts.
// Each line is flushed, so a crash loses nothing written. Not thread-safe: the owner locks.
// With a mode, every file it writes has that mode from its creation on (an older file with
// looser rights is tightened when opened).
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace engine {

class RotatingFile {
public:
    // Opens `path` (creating its folder); `truncate` starts it empty; `mode` 0 leaves the
    // process default. False when it cannot.
    bool Open(const std::string& path, bool truncate, unsigned mode = 0);
    void Close();
    bool IsOpen() const { return file_.is_open(); }
    const std::string& Path() const { return path_; }

    // 0 bytes: never rotate.
    void SetRotation(size_t maxBytes, int keep);
    void WriteLine(std::string_view line);

private:
    void Rotate();
    bool OpenStream(bool truncate);

    std::ofstream file_;
    std::string path_;
    size_t maxBytes_ = 0;
    int keep_ = 1;
    size_t bytes_ = 0;
    unsigned mode_ = 0;
};

} // namespace engine

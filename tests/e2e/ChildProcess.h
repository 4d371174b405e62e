#pragma once
// A program started by a test: its output (stdout and stderr together) is read line by line
// on a thread of its own, so the program never blocks on a full pipe. It dies with the test
// process, and is killed when this object goes.
#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class ChildProcess {
public:
    ChildProcess(std::string name, std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& Name() const { return name_; }
    pid_t Pid() const { return pid_; }
    void Signal(int sig);

    // The index of the first line from `from` on that matches, waiting up to `seconds`;
    // -1 when none came (or the program ended without it).
    int WaitLine(const std::string& pattern, double seconds, size_t from = 0);
    std::string Line(size_t index) const;
    // The exit code (128 + the signal for a killed program), or nullopt while it runs after `seconds`.
    std::optional<int> WaitExit(double seconds);

    size_t LineCount() const;
    std::vector<std::string> Lines() const;
    // The whole output, for failure messages.
    std::string Dump() const;

private:
    void Read(int fd);

    std::string name_;
    pid_t pid_ = -1;
    std::optional<int> exit_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool eof_ = false;
};

} // namespace e2e

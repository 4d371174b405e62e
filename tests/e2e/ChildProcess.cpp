/*
 * The constructor forks and execs a program with stdout and stderr on one pipe, and a reader
 * thread cuts what arrives into lines. That thread and the callers share lines_ and eof_ under
 * mutex_; each batch read wakes WaitLine through changed_, and end of file tells it that no more
 * will come. The exit status takes a separate path: WaitExit polls waitpid on the caller's thread
 * and keeps the result in exit_.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace e2e {

ChildProcess::ChildProcess(std::string name, std::vector<std::string> argv) : name_(std::move(name)) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; the changed
        // parent id reveals it.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its write end, or read would never report end of file and the join
    // would hang.
    close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
}

ChildProcess::~ChildProcess() {
    // WaitExit(0) checks once; the kill must precede the join, since the reader runs until the
    // pipe closes.
    if (!WaitExit(0)) {
        kill(pid_, SIGKILL);
        WaitExit(10);
    }
    if (reader_.joinable()) reader_.join();
}

void ChildProcess::Signal(int sig) {
    // Once the child is reaped, its pid may belong to another process.
    if (!exit_) kill(pid_, sig);
}

void ChildProcess::Read(int fd) {
    std::string partial;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        partial.append(buf, static_cast<size_t>(n));
        std::lock_guard lock(mutex_);
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            lines_.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
        changed_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    // Output that ends without a newline still counts as a line.
    if (!partial.empty()) lines_.push_back(partial);
    eof_ = true;
    changed_.notify_all();
}

int ChildProcess::WaitLine(const std::string& pattern, double seconds, size_t from) {
    std::regex re(pattern);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
    std::unique_lock lock(mutex_);
    size_t next = from;
    for (;;) {
        for (; next < lines_.size(); ++next) {
            if (std::regex_search(lines_[next], re)) return static_cast<int>(next);
        }
        if (eof_) return -1;
        // Lines that arrived just as the time ran out still get one more scan.
        if (changed_.wait_until(lock, until) == std::cv_status::timeout && next >= lines_.size()) return -1;
    }
}

std::optional<int> ChildProcess::WaitExit(double seconds) {
    // A child can be reaped only once, so later calls answer from here.
    if (exit_) return exit_;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
    for (;;) {
        int status = 0;
        pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            // A child killed by SIGKILL gives 128 + 9 = 137.
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exit_;
        }
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::Line(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < lines_.size() ? lines_[index] : std::string();
}

size_t ChildProcess::LineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::vector<std::string> ChildProcess::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string ChildProcess::Dump() const {
    std::lock_guard lock(mutex_);
    std::string out = "---- output of " + name_ + " ----\n";
    for (const auto& l : lines_) out += l + "\n";
    return out;
}

} // namespace e2e

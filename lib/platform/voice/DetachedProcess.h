// A program started apart from ours (the voice server): its own session, no terminal, ended on request.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::voice {

class DetachedProcess {
public:
    // How long Terminate waits after asking the process to end before it kills it.
    static constexpr int kGraceMilliseconds = 500;
    // A higher scheduling priority needs privileges an ordinary user has not: a started process always runs
    // at the priority ours has.
    static constexpr bool kCanRaisePriority = false;

    // Starts the program at the absolute path with the argument vector (argv[0] included): no shell, no
    // search of PATH, a session of its own, standard input and output on /dev/null, and no descriptor of ours
    // but those three. Null, with the reason in error, when the path is not absolute, not an executable
    // regular file, or the start fails.
    static std::unique_ptr<DetachedProcess> Spawn(const std::string& path,
                                                  const std::vector<std::string>& argv, std::string& error);
    // Terminates the process when it still runs.
    ~DetachedProcess();
    DetachedProcess(const DetachedProcess&) = delete;
    DetachedProcess& operator=(const DetachedProcess&) = delete;

    // Asks the process's group to end (SIGTERM), kills it (SIGKILL) when the process still runs after the
    // grace, and reaps it. True once it is gone, also when it had ended by itself.
    bool Terminate();
    // Whether the process still runs; one that has ended is reaped.
    bool IsRunning();
    int Pid() const { return pid_; }

private:
    explicit DetachedProcess(int pid) : pid_(pid) {}
    // Reaps the process when it has ended, waiting for it when asked; true once it is reaped.
    bool Reap(bool wait);

    int pid_;
    bool reaped_ = false;
};

} // namespace platform::voice

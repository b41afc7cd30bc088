// Detached processes over posix_spawn: a new session, /dev/null for standard streams, default signal
// handling, and termination with SIGTERM, a grace, SIGKILL and waitpid.
#include "platform/voice/DetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform::voice {

namespace {

// Signals a caller of ours may ignore or catch, given back their default action in the child.
constexpr int kDefaultedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2};

bool IsExecutableFile(const std::string& path, std::string& error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot find " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) {
        error = path + " is not an executable file";
        return false;
    }
    return true;
}

void SleepMilliseconds(int milliseconds)
{
    timespec delay{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

} // namespace

std::unique_ptr<DetachedProcess>
DetachedProcess::Spawn(const std::string& path, const std::vector<std::string>& argv, std::string& error)
{
    if (path.empty() || path.front() != '/') {
        error = "not an absolute path: " + path;
        return nullptr;
    }
    if (!IsExecutableFile(path, error))
        return nullptr;

    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    if (arguments.empty())
        arguments.push_back(const_cast<char*>(path.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    for (int signal : kDefaultedSignals)
        sigaddset(&defaulted, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = "cannot start " + path + ": " + std::strerror(result);
        return nullptr;
    }
    return std::unique_ptr<DetachedProcess>(new DetachedProcess(pid));
}

DetachedProcess::~DetachedProcess()
{
    Terminate();
}

bool DetachedProcess::Reap(bool wait)
{
    if (reaped_)
        return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // ECHILD: someone else reaped it (a SIGCHLD handler set to ignore); it is gone all the same.
    if (done == pid_ || (done < 0 && errno == ECHILD))
        reaped_ = true;
    return reaped_;
}

bool DetachedProcess::IsRunning()
{
    return !Reap(false);
}

bool DetachedProcess::Terminate()
{
    // Until it is reaped the pid stays ours, so the signals cannot reach another process.
    if (Reap(false))
        return true;
    // The process leads its own group: the signal also ends whatever it started.
    kill(-pid_, SIGTERM);
    constexpr int kStepMilliseconds = 10;
    for (int waited = 0; waited < kGraceMilliseconds; waited += kStepMilliseconds) {
        if (Reap(false))
            return true;
        SleepMilliseconds(kStepMilliseconds);
    }
    kill(-pid_, SIGKILL);
    return Reap(true);
}

} // namespace platform::voice

// SIGTERM and SIGINT noted for an orderly end.
#include "platform/sys/TerminationSignal.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t g_requested = 0;

void OnSignal(int)
{
    g_requested = 1;
}

} // namespace

void InstallTerminationHandler()
{
    // A request noted before belongs to an earlier run of the process.
    g_requested = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested()
{
    return g_requested != 0;
}

} // namespace platform

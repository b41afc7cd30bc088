// SIGTERM and SIGINT as a request to end the program in order, noticed where it is safe to act on it.
#pragma once

namespace platform {

// Installs handlers that only note the request; call early in the program entry.
void InstallTerminationHandler();
// Whether SIGTERM or SIGINT has arrived since the handlers were last installed.
bool TerminationRequested();

} // namespace platform

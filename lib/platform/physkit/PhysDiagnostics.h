// Where the rigid-body layer's warnings and the messages of the ODE library go.
#pragma once

#include <functional>

namespace platform {

// Receives one finished diagnostic text (ending in a line feed). The handler is process-wide, as ODE's own
// message handlers are; without one the texts go to standard error.
using PhysDiagnosticHandler = std::function<void(const char* text)>;

// Replaces the handler; an empty function restores the default. Returns the previous handler.
PhysDiagnosticHandler SetPhysDiagnosticHandler(PhysDiagnosticHandler handler);

// Formats a diagnostic (cut at 1,024 bytes) and hands it to the handler.
void PhysDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Starts the ODE library once per process and routes its messages, debug reports and errors to the handler
// (ODE itself ends the process after a debug report or an error).
void PhysInitOde();

} // namespace platform

// The layer's diagnostic handler and the routing of ODE's messages to it.
#include "platform/physkit/PhysDiagnostics.h"

#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

namespace {

constexpr size_t kDiagnosticSize = 1024;

// The handler is built on first use, so a diagnostic raised while other static objects are still
// being constructed finds a valid, empty handler.
PhysDiagnosticHandler& Handler()
{
    static PhysDiagnosticHandler handler;
    return handler;
}

void Deliver(const char* text)
{
    if (Handler())
        Handler()(text);
    else
        std::fputs(text, stderr);
}

void FromOde(const char* kind, int number, const char* format, va_list arguments)
{
    char body[kDiagnosticSize];
    std::vsnprintf(body, sizeof body, format, arguments);
    // The 64 extra bytes hold the prefix, the kind, the number and the closing line feed, so a
    // body that fills its own buffer still keeps its line feed.
    char text[kDiagnosticSize + 64];
    std::snprintf(text, sizeof text, "ODE %s %d: %s\n", kind, number, body);
    Deliver(text);
}

// ODE's callbacks do not say which kind of report they carry, so each kind has its own function to
// name it.
void OdeMessage(int number, const char* format, va_list arguments)
{
    FromOde("message", number, format, arguments);
}

void OdeDebug(int number, const char* format, va_list arguments)
{
    FromOde("debug", number, format, arguments);
}

void OdeError(int number, const char* format, va_list arguments)
{
    FromOde("error", number, format, arguments);
}

} // namespace

PhysDiagnosticHandler SetPhysDiagnosticHandler(PhysDiagnosticHandler handler)
{
    // The old handler is moved out before the new one takes its place, so a caller can keep it and
    // restore it later.
    PhysDiagnosticHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void PhysDiagnostic(const char* format, ...)
{
    char text[kDiagnosticSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Deliver(text);
}

void PhysInitOde()
{
    // The static's initialiser runs once even when several threads arrive together; later calls
    // pass straight through.
    static const bool started = [] {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        dSetMessageHandler(OdeMessage);
        dSetDebugHandler(OdeDebug);
        dSetErrorHandler(OdeError);
        return true;
    }();
    (void)started;
}

} // namespace platform

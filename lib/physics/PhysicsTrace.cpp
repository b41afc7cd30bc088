// The physics trace and its replaceable sink.
#include "physics/PhysicsTrace.h"

#include "utils/DebugFlags.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats trace messages and hands them to one replaceable sink, held in a function-local static
// so it exists before its first use.
PhysicsTraceSink& Sink()
{
    static PhysicsTraceSink sink;
    return sink;
}

} // namespace

PhysicsTraceSink SetPhysicsTraceSink(PhysicsTraceSink sink)
{
    PhysicsTraceSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void PhysicsTrace(const char* format, ...)
{
    if (!DebugFlags::Any(DebugFlags::kPhysicsTrace))
        return;
    // Longer messages are cut to fit, with the terminating null kept.
    char text[kPhysicsTraceSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Without a sink the text is dropped.
    if (Sink())
        Sink()(text);
}

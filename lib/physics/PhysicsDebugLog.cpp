// The physics debug file over stdio.
#include "physics/PhysicsDebugLog.h"

#include "utils/DebugFlags.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Keeps one process-wide stdio stream whose null pointer means closed: Open creates it on demand,
// Write drops its text while it is null, and Close makes it null again.
std::FILE* g_file = nullptr;

} // namespace

bool PhysicsDebugLog::Open()
{
    // An open stream is kept, since opening again with "w+" would empty the file.
    if (!g_file && DebugFlags::Any(DebugFlags::kPhysicsTrace))
        g_file = std::fopen(kFileName, "w+");
    return g_file != nullptr;
}

bool PhysicsDebugLog::IsOpen()
{
    return g_file != nullptr;
}

void PhysicsDebugLog::Close()
{
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

void PhysicsDebugLog::Write(const char* format, ...)
{
    if (!g_file)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(g_file, format, arguments);
    va_end(arguments);
    std::fflush(g_file);
}

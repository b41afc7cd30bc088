// The engine's host pointer and its fatal error path.
#include "game_engine/core/EngineHost.h"

#include "utils/LogSink.h"

#include <cstdlib>

namespace {

// Keeps the one host pointer and sends fatal errors through it. The pointer is borrowed: it is not
// deleted here.
EngineHost* g_engineHost = nullptr;

} // namespace

EngineHost* GetEngineHost()
{
    return g_engineHost;
}

void SetEngineHost(EngineHost* host)
{
    g_engineHost = host;
}

void EngineError(const char* text, const char* file, int line)
{
    if (g_engineHost) {
        g_engineHost->Error(text, file, line);
        // When the host returns, so does EngineError, and the caller carries on.
        return;
    }
    LogWrite(LOG_FATAL, "Engine3d", "Error", "%s (%s line %d)", text, file, line);
    std::exit(1);
}

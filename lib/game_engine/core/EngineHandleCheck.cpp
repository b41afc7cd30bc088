// The handle check and its three messages.
#include "game_engine/core/EngineHandleCheck.h"

#include "game_engine/core/EngineLog.h"

// Turns a game handle into its object by testing the pointer, the type code and the object field
// in that order, so the object is returned just when its type has matched.
void* CheckEngineHandle(const EngineHandle* handle, int32_t type, const char* name, const char* label,
                        bool optional)
{
    EngineLog* log = GetEngineLog();
    if (!label)
        label = "";
    if (!handle) {
        // The optional flag silences the message alone; the result is null either way.
        if (!optional)
            EngineLogPrintf(log, "Null %s Pointer Passed to %s\n", name, label);
        return nullptr;
    }
    if (handle->type != type) {
        EngineLogPrintf(log, "%s Pointer Invalid, bogus type field. %s\n", name, label);
        if (!handle->object)
            EngineLogPrintf(log, "%s Pointer Has Empty Contents. %s.\n", name, label);
        return nullptr;
    }
    if (!handle->object) {
        EngineLogPrintf(log, "%s Pointer Has Empty Contents. %s.\n", name, label);
        return nullptr;
    }
    return handle->object;
}

// The services the engine asks of the application, and the engine's fatal error path through them.
#pragma once

#include <vector>

// The application lends the engine this interface at start-up; the engine knows the application only through
// it. The application treats every engine error as fatal: it shows the message and ends the process.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // Reports a fatal engine error with the source file and line that raised it. A host that returns (tests
    // do) gets the failed operation abandoned: the engine writes nothing further for it.
    virtual void Error(const char* text, const char* file, int line) = 0;

    // Reads a whole file through the application's file database into data; false, with data empty, when the
    // file cannot be found. A host without files reads nothing.
    virtual bool ReadFile(const char* name, std::vector<char>& data)
    {
        (void)name;
        data.clear();
        return false;
    }
};

// The host the engine reports to; null until the engine is given one.
EngineHost* GetEngineHost();
void SetEngineHost(EngineHost* host);

// Reports through the host's error operation. Without a host the error is logged as fatal and the process
// ends with exit code 1, as the application would.
void EngineError(const char* text, const char* file, int line);

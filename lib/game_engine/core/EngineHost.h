// The services the engine asks of the application, and the engine's fatal error path through them.
#pragma once

#include <cstdint>
#include <string>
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

    // True when the application's file database holds the file.
    virtual bool FileExists(const char* name)
    {
        (void)name;
        return false;
    }

    // The path under which the file database finds the file; false, with path empty, when it has none.
    virtual bool GetFilePath(const char* name, std::string& path)
    {
        (void)name;
        path.clear();
        return false;
    }

    // Where an open pack holds the file: the pack's path, the file's unpacked and stored sizes. False, with
    // the outs untouched, when no open pack holds it.
    virtual bool GetPackEntryInfo(const char* name, std::string& packPath, uint32_t& unpackedSize,
                                  uint32_t& storedSize)
    {
        (void)name;
        (void)packPath;
        (void)unpackedSize;
        (void)storedSize;
        return false;
    }
};

// The host the engine reports to; null until the engine is given one.
EngineHost* GetEngineHost();
void SetEngineHost(EngineHost* host);

// Reports through the host's error operation. Without a host the error is logged as fatal and the process
// ends with exit code 1, as the application would.
void EngineError(const char* text, const char* file, int line);

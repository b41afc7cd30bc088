// An engine host for tests: records every error report and returns, where the application would end the
// process; serves files, and the pack entries it knows, from memory.
#pragma once

#include "game_engine/core/EngineHost.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace testkit {

struct EngineHostError {
    std::string text;
    std::string file;
    int line;
};

// Installs itself as the engine host on construction and restores the previous host on destruction.
class RecordingEngineHost final : public EngineHost {
public:
    RecordingEngineHost() : m_previous(GetEngineHost()) { SetEngineHost(this); }
    ~RecordingEngineHost() override { SetEngineHost(m_previous); }

    void Error(const char* text, const char* file, int line) override
    {
        errors.push_back({text ? text : "", file ? file : "", line});
    }

    bool ReadFile(const char* name, std::vector<char>& data) override
    {
        reads.push_back(name ? name : "");
        if (onRead)
            onRead(reads.back());
        const auto found = Find(reads.back());
        if (found == files.end()) {
            data.clear();
            return false;
        }
        data.assign(found->second.begin(), found->second.end());
        return true;
    }

    bool FileExists(const char* name) override { return name && Find(name) != files.end(); }

    // A file the host holds is found under its own name.
    bool GetFilePath(const char* name, std::string& path) override
    {
        path.clear();
        if (!FileExists(name))
            return false;
        path = name;
        return true;
    }

    bool GetPackEntryInfo(const char* name, std::string& packPath, uint32_t& unpackedSize,
                          uint32_t& storedSize) override
    {
        const auto found = packEntries.find(name ? name : "");
        if (found == packEntries.end())
            return false;
        packPath = found->second.packPath;
        unpackedSize = found->second.unpackedSize;
        storedSize = found->second.storedSize;
        return true;
    }

    struct PackEntry {
        std::string packPath;
        uint32_t unpackedSize = 0;
        uint32_t storedSize = 0;
    };

    std::vector<EngineHostError> errors;
    // Files by exact name, and the names asked for in order.
    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    // Called with each name asked for, before the file is served.
    std::function<void(const std::string&)> onRead;
    // What GetPackEntryInfo answers, by exact name.
    std::map<std::string, PackEntry> packEntries;

private:
    // A file by its name, its case aside as the program's file database takes it: the engine asks by an
    // interned name, which keeps the spelling the process met first (another test's, it may be).
    std::map<std::string, std::string>::const_iterator Find(const std::string& name) const
    {
        const auto exact = files.find(name);
        if (exact != files.end())
            return exact;
        return std::find_if(files.begin(), files.end(), [&](const auto& file) {
            return strcasecmp(file.first.c_str(), name.c_str()) == 0;
        });
    }

    EngineHost* m_previous;
};

} // namespace testkit

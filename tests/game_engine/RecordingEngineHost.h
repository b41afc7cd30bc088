// An engine host for tests: records every error report and returns, where the application would end the
// process.
#pragma once

#include "game_engine/core/EngineHost.h"

#include <string>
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

    std::vector<EngineHostError> errors;

private:
    EngineHost* m_previous;
};

} // namespace testkit

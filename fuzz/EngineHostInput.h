// The engine host of the fuzz targets that read one list: every file the engine asks for is the fuzz input.
#pragma once

#include "game_engine/core/EngineHost.h"

#include <cstddef>
#include <vector>

class EngineHostInput final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        data.assign(input, input + size);
        return true;
    }
    const char* input = nullptr;
    size_t size = 0;
};

// An uber mesh stream held in memory, for tests and fuzz targets: what a loader writes can be read back.
#pragma once

#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testmesh {

// Writes append to the bytes; reads start at the front and never run past the end.
class MemoryUberMesh final : public UberMeshWriter, public UberMeshReader {
public:
    MemoryUberMesh() = default;
    explicit MemoryUberMesh(std::vector<uint8_t> contents) : bytes(std::move(contents)) {}

    void WriteInt(int32_t value) override { WriteBytes(&value, 4); }
    int32_t WriteBytes(const void* data, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    // A text of 256 characters or more does not fit its length byte: nothing is written and the stream
    // is marked failed.
    void WriteString(const char* text) override
    {
        const size_t length = std::strlen(text);
        if (length > 255) {
            failed = true;
            return;
        }
        bytes.push_back(static_cast<uint8_t>(length));
        WriteBytes(text, static_cast<int32_t>(length) + 1);
    }

    int32_t ReadInt() override
    {
        int32_t value = 0;
        return ReadBytes(&value, 4) ? value : 0;
    }
    bool ReadBytes(void* destination, int32_t count) override
    {
        const uint8_t* p = View(count);
        if (!p)
            return false;
        std::memcpy(destination, p, static_cast<size_t>(count));
        return true;
    }
    const char* ReadString() override
    {
        if (position >= bytes.size())
            return nullptr;
        const size_t length = bytes[position];
        if (bytes.size() - position < length + 2 || bytes[position + 1 + length] != 0)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(&bytes[position + 1]);
        position += length + 2;
        return text;
    }
    int64_t Remaining() const override { return static_cast<int64_t>(bytes.size() - position); }
    const uint8_t* View(int32_t count) override
    {
        if (count < 0 || bytes.size() - position < static_cast<size_t>(count))
            return nullptr;
        const uint8_t* p = bytes.data() + position;
        position += static_cast<size_t>(count);
        return p;
    }

    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool failed = false;
};

} // namespace testmesh

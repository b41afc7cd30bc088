// Shared pieces of the collision tests: chunk files read from disk, a receiver that records what it is
// handed, and a debug wire queue that keeps the triangles queued.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/ChunkReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace collisiontest {

// Chunk readers read their files from disk, by the name they were given, while this lives; a file given in
// memory stands in for the one on disk.
class DiskChunkFiles final : public ChunkFileSource {
public:
    // Takes over as the source for all chunk readers and remembers the one before. The destructor
    // puts that one back, so nested sources must end in the reverse order of their making.
    DiskChunkFiles() : m_previous(ChunkReader::SetFileSource(this)) {}
    ~DiskChunkFiles() override { ChunkReader::SetFileSource(m_previous); }

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        std::string bytes;
        // A file in memory wins over one on disk with the same name, so a test can swap in damaged
        // bytes without touching the folder.
        const auto given = inMemory.find(name);
        if (given != inMemory.end()) {
            bytes = given->second;
        } else {
            std::ifstream in(name.Text(), std::ios::binary);
            // A file that cannot be opened gives null and leaves the length unset; an empty file
            // gives a buffer and a length of 0.
            if (!in)
                return nullptr;
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The extra byte is zero and is not counted in the length.
        auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), data.get());
        length = static_cast<uint32_t>(bytes.size());
        return data;
    }

    // The key is the full name the reader asks for, with the folder and the ".crp" ending.
    std::map<InternedName, std::string> inMemory;

private:
    ChunkFileSource* m_previous;
};

// A missing file reads as an empty string, the same as a file without bytes.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is closed at the end of this statement and the bytes can be
    // read back at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every primitive handed over, as one line of text with its values to four decimals.
class RecordingGeometry : public GeometryCallback {
public:
    void OnCylinder(const Vector3d& base, float height, float radius, uintptr_t user1,
                    uintptr_t user2) override
    {
        char text[256];
        std::snprintf(text, sizeof(text), "cylinder %s h %.4f r %.4f", Point(base).c_str(), height, radius);
        Add(text, user1, user2);
    }
    void OnBox(const Matrix& m, const Vector3d& minimum, const Vector3d& maximum, uintptr_t user1,
               uintptr_t user2) override
    {
        // Row 3 is the box's position and row 0 its x axis; the other two axes are not recorded.
        const Vector3d t{m.m[3][0], m.m[3][1], m.m[3][2]};
        const Vector3d x{m.m[0][0], m.m[0][1], m.m[0][2]};
        Add("box " + Point(minimum) + " - " + Point(maximum) + " at " + Point(t) + " x " + Point(x), user1,
            user2);
    }
    void OnSphere(const Vector3d& centre, float radius, uintptr_t user1, uintptr_t user2) override
    {
        char text[256];
        std::snprintf(text, sizeof(text), "sphere %s r %.4f", Point(centre).c_str(), radius);
        Add(text, user1, user2);
    }
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c) override
    {
        // Triangles come without user words, so they add a material instead of an entry in the
        // second words, and their lines have no "u" part.
        materials.push_back(material);
        lines.push_back("triangle " + Point(a) + " " + Point(b) + " " + Point(c));
    }

    // Four decimals hide small rounding errors, but a negative zero prints as "-0.0000", so
    // expected texts must carry the sign.
    static std::string Point(const Vector3d& p)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "(%.4f %.4f %.4f)", p.x, p.y, p.z);
        return text;
    }

    std::vector<std::string> lines;
    // One entry for each shape other than a triangle, so its indices match those of the lines only
    // when no triangles were handed over.
    std::vector<uintptr_t> secondWords;
    std::vector<EngineHandle*> materials;

private:
    void Add(const std::string& text, uintptr_t user1, uintptr_t user2)
    {
        lines.push_back(text + " u " + std::to_string(user1) + " " + std::to_string(user2));
        secondWords.push_back(user2);
    }
};

class RecordingWireQueue final : public DebugWireQueue {
public:
    struct Triangle {
        Vector3d p0, p1, p2;
        uint32_t colour;
        float value;
    };

    // Installing returns the queue that was there before, which the destructor puts back; wire
    // triangles land here only while this object lives.
    RecordingWireQueue() : m_previous(Install(this)) {}
    ~RecordingWireQueue() override { Install(m_previous); }

    void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                    float value) override
    {
        triangles.push_back({p0, p1, p2, colour, value});
    }
    void RenderDebugWire(float) override {}

    std::vector<Triangle> triangles;

private:
    DebugWireQueue* m_previous;
};

} // namespace collisiontest

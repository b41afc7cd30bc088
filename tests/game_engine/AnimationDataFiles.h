// Files of the animation data for tests, benchmarks and fuzz seeds: a working folder that serves the engine's
// chunk readers and host questions, tracks and curves built as the engine's tool entries build them,
// hand-made
// ".anm" bodies for files our writer never makes, and reference poses written with the chunk writer.
#pragma once

#include "game_engine/anim/AnimCurve.h"
#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/CurveType.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/render/AsciiDatabase.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include "testkit/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace animdata {

using Bytes = std::vector<uint8_t>;

// A temporary folder that is the working directory while it lives (saves land there), serves the chunk
// readers' files from it, and is the engine host: FileExists looks in it (and counts the questions by name),
// errors are recorded and return.
class AnimationFolder final : public EngineHost, public ChunkFileSource {
public:
    AnimationFolder()
        : m_previousDirectory(std::filesystem::current_path()), m_previousHost(GetEngineHost()),
          m_previousSource(ChunkReader::SetFileSource(this))
    {
        std::filesystem::current_path(dir.Path());
        SetEngineHost(this);
        AsciiDatabase::SetTokenEcho(nullptr);
    }
    ~AnimationFolder() override
    {
        AsciiDatabase::SetTokenEcho(stdout);
        ChunkReader::SetFileSource(m_previousSource);
        SetEngineHost(m_previousHost);
        std::filesystem::current_path(m_previousDirectory);
    }
    AnimationFolder(const AnimationFolder&) = delete;
    AnimationFolder& operator=(const AnimationFolder&) = delete;

    void Error(const char* text, const char* file, int line) override
    {
        errors.push_back(std::string(text) + "@" + file + ":" + std::to_string(line));
    }
    bool FileExists(const char* name) override
    {
        ++existsAsked[name];
        return std::filesystem::exists(dir.File(name));
    }
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        ++reads[name.Text()];
        const Bytes bytes = Read(name.Text());
        if (bytes.empty() && !std::filesystem::exists(dir.File(name.Text())))
            return nullptr;
        length = uint32_t(bytes.size());
        auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
        std::memcpy(data.get(), bytes.data(), bytes.size());
        return data;
    }

    Bytes Read(const std::string& name) const
    {
        std::ifstream in(dir.File(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const Bytes& bytes) const
    {
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Writes "<list>.lst" and compiles it into "<list>.adb" with the section keyword.
    bool Compile(const std::string& list, const char* keyword, const std::string& text) const
    {
        dir.Write(list + ".lst", text);
        AsciiDatabase compiler;
        return compiler.Compile(keyword, list.c_str()); // the folder is the working directory
    }

    testkit::TempDir dir;
    std::vector<std::string> errors;
    std::map<std::string, int> existsAsked;
    std::map<std::string, int> reads;

private:
    std::filesystem::path m_previousDirectory;
    EngineHost* m_previousHost;
    ChunkFileSource* m_previousSource;
};

// A curve of the type with a constant (when given) and a spline (when knots are given).
inline std::unique_ptr<AnimCurve> Curve(int32_t type, const std::vector<float>& constant,
                                        const std::vector<float>& knots = {},
                                        const std::vector<float>& points = {})
{
    auto curve = std::make_unique<AnimCurve>(type);
    if (!constant.empty())
        curve->SetConstant(constant.data());
    if (!knots.empty()) {
        auto spline = std::make_unique<BSpline>(type);
        spline->SetKeys(int32_t(knots.size()), knots, points);
        curve->SetSpline(std::move(spline));
    }
    return curve;
}

inline std::unique_ptr<AnimTrack> Track(const char* name, std::unique_ptr<AnimCurve> position,
                                        std::unique_ptr<AnimCurve> rotation,
                                        std::unique_ptr<AnimCurve> scale = nullptr)
{
    auto track = std::make_unique<AnimTrack>(InternedName(name));
    track->position = std::move(position);
    track->rotation = std::move(rotation);
    track->scale = std::move(scale);
    return track;
}

// n keys at 0, step, 2 step, ... and their control points, a smooth walk of the dimension's floats
// (quaternions are unit).
struct Keys {
    std::vector<float> knots;
    std::vector<float> points;
};
inline Keys SmoothKeys(int n, float step, int dimension, float phase)
{
    Keys keys;
    for (int k = 0; k < n; ++k) {
        keys.knots.push_back(step * float(k));
        const float a = phase + 0.3f * float(k);
        if (dimension == 4) {
            const float half = 0.5f * a;
            keys.points.insert(keys.points.end(),
                               {0.0f, std::sin(half) * 0.6f, std::sin(half) * 0.8f, std::cos(half)});
        } else {
            for (int c = 0; c < dimension; ++c)
                keys.points.push_back(std::sin(a + float(c)) * float(c + 1));
        }
    }
    return keys;
}

// A little-endian body built field by field, for files our writers never make.
struct Body {
    Bytes bytes;
    Body& Int(int32_t value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
        return *this;
    }
    Body& Float(float value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
        return *this;
    }
    Body& Floats(const std::vector<float>& values)
    {
        for (const float v : values)
            Float(v);
        return *this;
    }
    Body& Name(const char* text)
    {
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
};

// A chunk file with one chunk of that name, version and body, written with the chunk writer.
inline void WriteChunkFile(const std::string& path, const char* chunk, uint8_t major, uint8_t minor,
                           const Bytes& body)
{
    ChunkWriter writer;
    writer.Open(path, true);
    writer.BeginChunk(chunk, major, minor);
    writer.Write(body.data(), uint32_t(body.size()));
    writer.EndChunk();
    writer.Close();
}

// A reference pose file: chunk "refpose" with the animation's name, N and the two tables.
inline void WriteRefPose(const std::string& path, const char* animation, int32_t n,
                         const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    Body body;
    body.Name(animation).Int(n);
    for (const int32_t v : a)
        body.Int(v);
    for (const int32_t v : b)
        body.Int(v);
    WriteChunkFile(path, "refpose", 1, 0, body.bytes);
}

} // namespace animdata

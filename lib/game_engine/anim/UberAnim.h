// The uber animation file "<name>.ubr": many animations in one file, read at start-up into ready animations
// whose tracks point into the file, or built by the tools from ".anm" animations.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

class Animation;
class FileMemory;
struct UberAnimCurve;

// The file: "ANIM", version 1, the header stream's length H, the data stream's length D, the animation count
// A (32-bit little-endian), then the two streams. Per animation the header stream holds its name, duration,
// dt and track count, and per track its name and, for position and then rotation, the curve's flags (8
// constant, 16 spline) and a spline's key count; the data stream holds, in the same order, each curve's
// constant (12 or 16 bytes) and a spline's knots and points. Scale curves are not kept.
//
// A reader keeps the file in memory (read whole or mapped) for as long as it lives: the animations it makes
// point into it. Every step through either stream is checked against the stream's end. A writer's streams
// grow as animations are appended.
class UberAnim {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::UberAnim;
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kFileHeaderSize = 20;

    // A reader opens "<name>.ubr" (mapped when asked); a file that is missing, foreign or of another version
    // leaves it closed without a word, one whose stream lengths pass its end with a log line. A writer starts
    // empty.
    UberAnim(InternedName fileName, bool reader, bool mapped);
    ~UberAnim();
    UberAnim(const UberAnim&) = delete;
    UberAnim& operator=(const UberAnim&) = delete;

    InternedName GetName() const { return m_name; }
    bool IsReader() const { return m_reader; }
    // Animations in the file (reader), or appended so far (writer).
    int32_t GetAnimationCount() const { return m_animationCount; }

    // Writer.

    // Appends an animation read from its ".anm" file: every track in file order with its position and
    // rotation curves. What the reader assumes is always written: a missing curve or constant as a neutral
    // constant (zero position, identity rotation), a spline that is not complete as none.
    void AppendAnimation(const Animation& animation);
    void AppendHeader(const void* bytes, size_t count);
    void AppendHeaderInt(int32_t value) { AppendHeader(&value, sizeof(value)); }
    void AppendHeaderFloat(float value) { AppendHeader(&value, sizeof(value)); }
    // The text and its zero byte.
    void AppendHeaderString(const char* text);
    void AppendData(const void* bytes, size_t count);
    size_t GetHeaderSize() const { return m_header.size(); }
    size_t GetDataSize() const { return m_data.size(); }
    // Writes "<name>.ubr"; the header stream is padded with zero bytes to a multiple of four, so that the
    // data stream of a file read whole or mapped lies aligned for its floats. False, writing nothing, when
    // the file can't be created, or when the write fails.
    bool Write() const;

    // Reader.

    // True when the file was opened and its streams lie within it.
    bool IsOpen() const { return m_open; }
    // The next animation of the streams, made loaded with its uber tracks, or null when the streams end or
    // are damaged there (a count the streams can't back, a name without its end, a spline pool that runs
    // out).
    Animation* ReadAnimation();
    bool ReadHeaderInt(int32_t& value);
    bool ReadHeaderFloat(float& value);
    // The text at the header position, which moves past its zero byte; null when no zero byte ends it within
    // the header stream.
    const char* ReadHeaderString();
    // The data position, which moves on by bytes; null when fewer bytes remain.
    const float* TakeData(int64_t bytes);

private:
    // The flags, constant and spline of one curve; false when the streams can't back them.
    bool ReadCurve(int32_t kind, UberAnimCurve& curve);

    InternedName m_name;
    bool m_reader;
    int32_t m_animationCount = 0;

    // Writer.
    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_data;

    // Reader: offsets into the file's bytes.
    bool m_open = false;
    FileMemory* m_file = nullptr;
    const uint8_t* m_bytes = nullptr;
    int64_t m_headerPosition = 0;
    int64_t m_headerEnd = 0;
    const uint8_t* m_dataBase = nullptr; // the data stream, in the file or in m_alignedData
    int64_t m_dataPosition = 0;
    int64_t m_dataEnd = 0;
    std::unique_ptr<float[]> m_alignedData;
};

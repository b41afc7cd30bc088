// Writing the uber animation file from ".anm" animations, and reading it back into animations whose tracks
// point into the file.
#include "game_engine/anim/UberAnim.h"

#include "game_engine/anim/AnimCurve.h"
#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/UberAnimSpline.h"
#include "game_engine/anim/UberAnimTrack.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/FileMemory.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

// Packs animations into one file of two streams and rebuilds them from it. When writing,
// AppendAnimation fills the header stream (names, timings, flags, counts) and the data stream
// (floats), and Write puts both behind a fixed-size head. When reading, the constructor checks the
// file and opens it, then each ReadAnimation call takes the next animation. Both read positions
// move only forward, so reads must follow the order of writing exactly. The curves read point into
// memory this object holds, so it must outlive the animations.
static_assert(std::endian::native == std::endian::little, "uber animation floats are used where they lie");

namespace {

constexpr char kMagic[4] = {'A', 'N', 'I', 'M'};
// The two are separate bits of one flags word. The constant is written for every curve, so
// ReadCurve takes it without testing its bit.
constexpr int32_t kConstantFollows = 8;
constexpr int32_t kSplineFollows = 16;
// The least a track takes of each stream: an empty name, two flags words; two constants.
constexpr int64_t kMinTrackHeaderBytes = 9;
// 3 position floats and 4 rotation floats make 7 * 4 = 28 bytes.
constexpr int64_t kMinTrackDataBytes = 28;

int32_t FloatsOf(int32_t kind)
{
    return kind == UberAnimCurve::kPosition ? 3 : 4;
}

std::string PathOf(InternedName name)
{
    return std::string(name.Text()) + ".ubr";
}

} // namespace

// m_open is set at the very end, after the lengths have been checked; the reading functions and
// TakeData refuse to work without it.
UberAnim::UberAnim(InternedName fileName, bool reader, bool mapped) : m_name(fileName), m_reader(reader)
{
    if (!reader)
        return;
    MyMem* memory = MyMem::Get();
    if (!memory)
        return;
    m_file =
        memory->New<FileMemory>(PathOf(m_name).c_str(), mapped ? FileMemory::kMapped : FileMemory::kLoaded);
    const uint8_t* bytes = m_file ? m_file->Data() : nullptr;
    const int64_t size = m_file ? m_file->Size() : 0;
    // The size test comes before the compare, which would otherwise read past the end of a short
    // file.
    if (!bytes || size < kFileHeaderSize || std::memcmp(bytes, kMagic, 4) != 0 ||
        int32_t(GetU32LE(bytes + 4)) != kVersion) {
        memory->Delete(m_file);
        m_file = nullptr;
        return;
    }
    // A stored length above the int32 range turns negative here and is rejected below. Holding
    // both in 64 bits keeps their sum from overflowing.
    const int64_t headerLength = int32_t(GetU32LE(bytes + 8));
    const int64_t dataLength = int32_t(GetU32LE(bytes + 12));
    const int32_t count = int32_t(GetU32LE(bytes + 16));
    if (headerLength < 0 || dataLength < 0 || count < 0 ||
        kFileHeaderSize + headerLength + dataLength > size) {
        LogWrite(LOG_ERROR, "Animation", "UberAnim",
                 "%s: streams of %lld and %lld bytes for %d animations do not fit its %lld bytes",
                 PathOf(m_name).c_str(), (long long)headerLength, (long long)dataLength, count,
                 (long long)size);
        memory->Delete(m_file);
        m_file = nullptr;
        return;
    }
    m_bytes = bytes;
    m_animationCount = count;
    m_headerPosition = kFileHeaderSize;
    m_headerEnd = kFileHeaderSize + headerLength;
    m_dataPosition = 0;
    m_dataEnd = dataLength;
    m_dataBase = bytes + m_headerEnd;
    // Floats are used where they lie; a data stream that does not start on a float boundary is copied once.
    if (reinterpret_cast<uintptr_t>(m_dataBase) % alignof(float) != 0) {
        // The size rounds up to whole floats: 10 bytes need (10 + 3) / 4 = 3. Positions are
        // relative to m_dataBase, so switching to the copy changes no other state.
        m_alignedData = std::make_unique<float[]>(size_t(dataLength + 3) / 4);
        std::memcpy(m_alignedData.get(), m_dataBase, size_t(dataLength));
        m_dataBase = reinterpret_cast<const uint8_t*>(m_alignedData.get());
    }
    m_open = true;
}

// This releases the memory that constants and splines handed out by ReadCurve may point into.
UberAnim::~UberAnim()
{
    if (m_file)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(m_file);
}

void UberAnim::AppendHeader(const void* bytes, size_t count)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_header.insert(m_header.end(), first, first + count);
}

// The terminating zero is stored too, as ReadHeaderString finds the end of the text by it.
void UberAnim::AppendHeaderString(const char* text)
{
    AppendHeader(text, std::strlen(text) + 1);
}

void UberAnim::AppendData(const void* bytes, size_t count)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_data.insert(m_data.end(), first, first + count);
}

// For each curve the header gets flags and, with a spline, its key count; the data gets the
// constant, then knots, then points. ReadCurve relies on this order, so the two must change
// together.
void UberAnim::AppendAnimation(const Animation& animation)
{
    // A curve without a constant gets a zero position or the identity quaternion, so the data
    // stream has no gaps.
    static constexpr float kNeutral[2][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    ++m_animationCount;
    AppendHeaderString(animation.GetName().Text());
    AppendHeaderFloat(animation.GetDuration());
    AppendHeaderFloat(animation.GetDt());
    const int32_t count = animation.GetTrackCount();
    AppendHeaderInt(count);
    for (int32_t i = 0; i < count; ++i) {
        const AnimTrack* track = animation.GetTrack(i);
        AppendHeaderString(track->name.Text());
        const AnimCurve* curves[2] = {track->position.get(), track->rotation.get()};
        for (int32_t kind = 0; kind < 2; ++kind) {
            const AnimCurve* curve = curves[kind];
            const int32_t floats = FloatsOf(kind);
            const BSpline* spline = curve ? curve->spline.get() : nullptr;
            // The file stores no dimension and the reader infers it from the kind, so a spline of
            // another width would put all later reads out of step. Such a curve keeps just its
            // constant.
            if (spline && (!spline->IsComplete() || spline->dimension != floats))
                spline = nullptr;
            AppendHeaderInt(kConstantFollows | (spline ? kSplineFollows : 0));
            AppendData(curve && curve->hasConstant ? curve->constant : kNeutral[kind], size_t(floats) * 4);
            if (spline) {
                AppendHeaderInt(spline->count);
                AppendData(spline->knots.data(), size_t(spline->count) * 4);
                AppendData(spline->points.data(), size_t(spline->count) * size_t(floats) * 4);
            }
        }
    }
}

bool UberAnim::Write() const
{
    if (m_reader)
        return false;
    const std::string path = PathOf(m_name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Rounds the header stream up to a multiple of 4: 10 bytes get (4 - 2) % 4 = 2 more, 8 bytes
    // get none. The stored length includes the padding, so the reader finds the data directly
    // behind it.
    const size_t padding = (4 - m_header.size() % 4) % 4;
    uint8_t head[kFileHeaderSize];
    std::memcpy(head, kMagic, 4);
    PutU32LE(head + 4, uint32_t(kVersion));
    PutU32LE(head + 8, uint32_t(m_header.size() + padding));
    PutU32LE(head + 12, uint32_t(m_data.size()));
    PutU32LE(head + 16, uint32_t(m_animationCount));
    const uint8_t zeros[4] = {};
    bool written = std::fwrite(head, 1, sizeof(head), file) == sizeof(head);
    if (!m_header.empty())
        written = written && std::fwrite(m_header.data(), 1, m_header.size(), file) == m_header.size();
    written = written && std::fwrite(zeros, 1, padding, file) == padding;
    if (!m_data.empty())
        written = written && std::fwrite(m_data.data(), 1, m_data.size(), file) == m_data.size();
    // The file is closed even after a failed write. Buffered bytes may reach the disk only now, so
    // a failing close counts as a failed write.
    return std::fclose(file) == 0 && written;
}

bool UberAnim::ReadHeaderInt(int32_t& value)
{
    // Comparing the bytes left, not a sum, avoids overflow; on failure the position stays put.
    if (!m_open || m_headerEnd - m_headerPosition < 4)
        return false;
    value = int32_t(GetU32LE(m_bytes + m_headerPosition));
    m_headerPosition += 4;
    return true;
}

bool UberAnim::ReadHeaderFloat(float& value)
{
    int32_t bits = 0;
    if (!ReadHeaderInt(bits))
        return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

const char* UberAnim::ReadHeaderString()
{
    if (!m_open || m_headerPosition >= m_headerEnd)
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(m_bytes + m_headerPosition);
    // The search stops at the end of the header stream, so text without a terminator yields null
    // rather than running into the data.
    const void* end = std::memchr(text, 0, size_t(m_headerEnd - m_headerPosition));
    if (!end)
        return nullptr;
    m_headerPosition += static_cast<const char*>(end) - text + 1;
    return text;
}

// Hands out a pointer into the data stream without copying, and moves past those bytes. A request
// for more than is left returns null and moves nothing.
const float* UberAnim::TakeData(int64_t bytes)
{
    if (!m_open || bytes < 0 || m_dataEnd - m_dataPosition < bytes)
        return nullptr;
    const auto* taken = reinterpret_cast<const float*>(m_dataBase + m_dataPosition);
    m_dataPosition += bytes;
    return taken;
}

bool UberAnim::ReadCurve(int32_t kind, UberAnimCurve& curve)
{
    const int32_t floats = FloatsOf(kind);
    int32_t flags = 0;
    if (!ReadHeaderInt(flags) || !(curve.constant = TakeData(int64_t(floats) * 4)))
        return false;
    if (!(flags & kSplineFollows))
        return true;
    int32_t count = 0;
    // A key takes 4 bytes of knot plus its point: 16 for a position, 20 for a rotation, so 100
    // rotation keys need 2,000. Checking the sum first means both takes below succeed.
    if (!ReadHeaderInt(count) || count < 0 || int64_t(count) * (4 + 4 * floats) > m_dataEnd - m_dataPosition)
        return false;
    const float* knots = TakeData(int64_t(count) * 4);
    const float* points = TakeData(int64_t(count) * floats * 4);
    // The curve falls back on its constant and counts as read; an empty spline occupies no data,
    // so the streams stay in step.
    if (count == 0) {
        LogWrite(LOG_ERROR, "Animation", "UberAnim", "%s: a spline without keys is left out",
                 PathOf(m_name).c_str());
        return true;
    }
    MyMem* memory = MyMem::Get();
    curve.spline = memory ? memory->Take<UberAnimSpline>(count, knots, points) : nullptr;
    return curve.spline != nullptr;
}

// Returns null on failure without rewinding, so a later call would not start at the beginning of
// an animation.
Animation* UberAnim::ReadAnimation()
{
    MyMem* memory = MyMem::Get();
    const char* name = ReadHeaderString();
    float duration = 0.0f;
    float dt = 0.0f;
    int32_t count = 0;
    // The count is held against the bytes left before anything is allocated: 1,000 tracks need at
    // least 9,000 header and 28,000 data bytes, so a damaged count cannot ask for a huge array.
    if (!memory || !name || !ReadHeaderFloat(duration) || !ReadHeaderFloat(dt) || !ReadHeaderInt(count) ||
        count < 0 || int64_t(count) * kMinTrackHeaderBytes > m_headerEnd - m_headerPosition ||
        int64_t(count) * kMinTrackDataBytes > m_dataEnd - m_dataPosition)
        return nullptr;

    Animation* animation = memory->New<Animation>(InternedName(name));
    if (!animation)
        return nullptr;
    animation->MarkLoaded();
    animation->SetTiming(duration, dt);
    UberAnimTrack* tracks = count > 0 ? memory->NewArray<UberAnimTrack>(size_t(count)) : nullptr;
    // The tracks are handed over before they are filled, so the error paths below delete the
    // animation alone.
    animation->TakeUberTracks(tracks, count);
    if (count > 0 && !tracks) {
        memory->Delete(animation);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        UberAnimTrack& track = tracks[i];
        const char* trackName = ReadHeaderString();
        // Position comes before rotation, as AppendAnimation writes them.
        if (!trackName || !ReadCurve(UberAnimCurve::kPosition, track.position) ||
            !ReadCurve(UberAnimCurve::kRotation, track.rotation)) {
            memory->Delete(animation);
            return nullptr;
        }
        track.name = InternedName(trackName);
    }
    return animation;
}

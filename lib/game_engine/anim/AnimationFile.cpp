// Animations read from and written to their ".anm" chunk files.
#include "game_engine/anim/Animation.h"

#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/AnimationFileReader.h"
#include "game_engine/anim/UberAnim.h"
#include "game_engine/core/EngineHost.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads an animation from its ".anm" chunk and writes one back in the same order: name, duration,
// dt, track count, then the track records. Load finds the chunk, checks its version and reads the
// body through AnimationFileReader, filling array, table and owner list together. Save walks the
// table instead, so it writes one record per name. The leading fields carry no tags, so a change
// to one method's order needs the same change in the other.
constexpr const char* kChunkName = "animation";
constexpr uint8_t kMajorVersion = 1;
constexpr uint8_t kMinorVersion = 0;
constexpr const char* kSource = "Lib/game_engine/animation";
// The least a track record takes: an empty name's zero byte and the presence flags.
constexpr int64_t kMinTrackBytes = 5;

InternedName FileNameOf(InternedName name)
{
    return InternedName((std::string(name.Text()) + ".anm").c_str());
}

// The format must hold exactly one %s, which receives the file name; text past 511 characters is
// cut off.
void ReportBadFile(const char* format, InternedName fileName, int line)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, fileName.Text());
    EngineError(text, kSource, line);
}

} // namespace

int32_t Animation::Load(UberAnim* writer)
{
    if (IsLoaded())
        return 0;
    m_flags |= kLoaded;

    const InternedName fileName = FileNameOf(m_name);
    ChunkReader reader(fileName, true);
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!reader.FindChunk(kChunkName, major, minor)) {
        ReportBadFile("Bad Animation File: %s missing chunk data\n", fileName, 104);
        return 0;
    }
    if (major != kMajorVersion || minor != kMinorVersion) {
        ReportBadFile("Bad Animation File: %s bad version number\n", fileName, 111);
        return 0;
    }

    AnimationFileReader file(reader.Cursor(), fileName);
    InternedName ignoredName;
    float duration = 0.0f;
    float dt = 0.0f;
    int32_t count = 0; // a chunk too short to hold the count has no tracks
    // The stored name is read only to move past it; m_name stays the name the animation was asked
    // for by.
    file.ReadName(ignoredName);
    file.ReadFloat(duration);
    file.ReadFloat(dt);
    file.ReadInt(count);
    SetTiming(duration, dt);
    // This bounds the count before memory is reserved for it: 1000 tracks need at least 5000
    // bytes, so with 4000 left the file is bad.
    if (!file.CheckCount(count, kMinTrackBytes, "track count"))
        return 0;

    m_hasTrackArray = true;
    m_trackArray.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto track = std::make_unique<AnimTrack>();
        if (!track->Load(file))
            break;
        track->index = i;
        // A later track of a name takes the table's entry; the array keeps both.
        m_trackTable[track->name] = track.get();
        m_trackArray.push_back(track.get());
        m_ownedTracks.push_back(std::move(track));
    }
    // The count comes from the array and not from the file: if 10 tracks are promised and the
    // eighth fails to load, 7 remain and playback can index just those.
    m_trackCount = int32_t(m_trackArray.size());
    if (writer && !file.Failed())
        writer->AppendAnimation(*this);
    return 0;
}

bool Animation::Save() const
{
    ChunkWriter writer;
    if (!writer.Open(FileNameOf(m_name).Text(), true))
        return false;
    writer.BeginChunk(kChunkName, kMajorVersion, kMinorVersion);
    const char* text = m_name.Text();
    // The added byte is the terminating zero, which ReadName needs to find the end of the name.
    writer.Write(text, uint32_t(std::strlen(text) + 1));
    const float timing[2] = {m_duration, m_dt};
    writer.Write(timing, sizeof(timing));
    // The count and the loop below must use the same container. Tracks added by AddTrack are in
    // the table only, so the array would miss them.
    const int32_t count = int32_t(m_trackTable.size());
    writer.Write(&count, sizeof(count));
    for (const auto& [name, track] : m_trackTable)
        track->Save(writer);
    writer.EndChunk();
    writer.Close();
    return true;
}

// Animations: construction and release, the playback view over ".anm" and uber tracks, the track table and
// the track report.
#include "game_engine/anim/Animation.h"

#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/anim/UberAnimTrack.h"
#include "game_engine/core/MyMem.h"

#include <cstdio>

// Holds an animation's tracks in one of two forms and gives playback a single indexed view over
// both. Tracks of an ".anm" file are owned by m_ownedTracks and borrowed by m_trackArray and
// m_trackTable; uber tracks are one block behind m_uberTracks, bounded by m_trackCount. Name
// lookup and sampling ask GetTrack first and GetUberTrack second, so a caller need not know the
// form. TakeUberTracks replaces all that was held, while AddTrack fills only the table and the
// owner list.
Animation::Animation() : Animation(InternedName())
{
}

Animation::Animation(InternedName animationName) : m_name(animationName), m_handle{this, EHT_ANIMATION}
{
}

Animation::~Animation()
{
    m_handle.object = nullptr;
    ReleaseTracks();
}

void Animation::ReleaseTracks()
{
    if (m_uberTracks)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(m_uberTracks);
    m_uberTracks = nullptr;
    // The array and the table hold plain pointers into m_ownedTracks, so they are emptied before
    // the owners destroy the tracks.
    m_trackArray.clear();
    m_trackTable.clear();
    m_ownedTracks.clear();
    m_hasTrackArray = false;
    m_trackCount = 0;
}

void Animation::EnsureLoaded()
{
    if (!IsLoaded())
        Load(nullptr);
}

InternedName Animation::GetTrackName(int32_t track) const
{
    if (const AnimTrack* entry = GetTrack(track))
        return entry->name;
    if (const UberAnimTrack* entry = GetUberTrack(track))
        return entry->name;
    return InternedName();
}

void Animation::SampleTrack(int32_t track, float time, bool loop, BoneKey& key)
{
    // The address of each first component stands for a run of floats: 3 for position, 4 for
    // rotation, 9 for stretch. Those members of BoneKey must therefore stay contiguous.
    if (AnimTrack* entry = GetTrack(track))
        entry->Evaluate(time, &key.position.x, &key.rotation.x, key.stretch.m, loop);
    else if (UberAnimTrack* uber = GetUberTrack(track))
        uber->Evaluate(time, &key.position.x, &key.rotation.x, loop);
}

AnimTrack* Animation::GetTrack(int32_t index) const
{
    return index >= 0 && size_t(index) < m_trackArray.size() ? m_trackArray[size_t(index)] : nullptr;
}

UberAnimTrack* Animation::GetUberTrack(int32_t index) const
{
    // The block carries no length of its own, so m_trackCount is its only bound.
    return m_uberTracks && index >= 0 && index < m_trackCount ? m_uberTracks + index : nullptr;
}

bool Animation::AddTrack(std::unique_ptr<AnimTrack> track)
{
    if (!track || m_trackTable.count(track->name))
        return false;
    // The table entry is made while track still holds the pointer; after the move below, get()
    // would give null.
    m_trackTable[track->name] = track.get();
    m_ownedTracks.push_back(std::move(track));
    return true;
}

void Animation::SetTiming(float duration, float dt)
{
    m_duration = duration;
    // A duration of 2.0 gives an end time of 1.999; a duration of 0 gives -0.001.
    m_endTime = duration - kEndMargin;
    m_dt = dt;
}

void Animation::TakeUberTracks(UberAnimTrack* tracks, int32_t count)
{
    // This has to come first, since it also zeroes the pointer and count that are set next.
    ReleaseTracks();
    m_uberTracks = tracks;
    m_trackCount = tracks ? count : 0;
}

const InternedName* Animation::GetTrackInfo(InternedName trackName, int32_t* lineCount) const
{
    // Shared by every call: a report is read before the next one is asked for.
    static InternedName lines[kMaxInfoLines];
    if (!m_hasTrackArray)
        return nullptr;
    constexpr int kLineSize = 256;
    char text[kLineSize];
    std::snprintf(text, sizeof(text), "Duration: %0.2f Dt: %0.4f", m_duration, m_dt);
    lines[0] = InternedName(text);
    if (lineCount)
        *lineCount = 1;

    const AnimTrack* track = nullptr;
    // Two tracks of one name can both be in the array; the report takes the first, while the table
    // keeps the last one loaded.
    for (const AnimTrack* entry : m_trackArray)
        if (entry->name == trackName) {
            track = entry;
            break;
        }
    if (!track)
        return nullptr;

    int32_t count = 1;
    const struct {
        const AnimCurve* curve;
        const char* missing;
    } curves[] = {{track->position.get(), "No Position Data"}, {track->rotation.get(), "No Rotation Data"}};
    for (const auto& entry : curves) {
        if (!entry.curve) {
            lines[count++] = InternedName(entry.missing);
            continue;
        }
        char splineText[kLineSize];
        entry.curve->Report(text, splineText, kLineSize);
        lines[count++] = InternedName(text);
        lines[count++] = InternedName(splineText);
    }
    if (lineCount)
        *lineCount = count;
    return lines;
}

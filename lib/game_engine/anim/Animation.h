// An animation: named tracks of position, rotation and scale curves over time, read from its ".anm" file on
// first use or taken whole from the uber animation file; and the view playback has of it.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AnimTrack;
class UberAnim;
struct BoneKey;
struct UberAnimTrack;

// Made by the animation factory, unloaded, for a name whose ".anm" file exists; made loaded by the uber
// animation file's reader, or for building by the engine's tool entries (tracks added, then saved). It
// carries its engine handle (type 7), cleared when it is destroyed.
//
// Tracks of an ".anm" animation are kept twice: in file order in the track array (what playback indexes) and
// by name in the track table (what saving writes and tools add to). Uber animations have neither, only their
// uber track array.
class Animation {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Animation;
    static constexpr uint32_t kLoaded = 0x1;
    // The latest time callers evaluate lies this much before the duration.
    static constexpr float kEndMargin = 0.001f;
    // GetTrackInfo gives at most this many lines.
    static constexpr int32_t kMaxInfoLines = 5;

    // The name "null": for stand-ins that override the playback view.
    Animation();
    explicit Animation(InternedName animationName);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Playback's view.

    // Load (null) unless loaded.
    virtual void EnsureLoaded();
    virtual float GetDuration() const { return m_duration; }
    // The tracks playback can index: the track array's, or the uber track array's; 0 for others.
    virtual int32_t GetTrackCount() const { return m_trackCount; }
    // The name of track 0 .. count - 1; "null" outside.
    virtual InternedName GetTrackName(int32_t track) const;
    // Evaluates track 0 .. count - 1 at the time into the key's position, rotation and stretch; curves the
    // track lacks (uber tracks have no scale) leave their part of the key, and the tag, as they are. Nothing
    // for another track number.
    virtual void SampleTrack(int32_t track, float time, bool loop, BoneKey& key);
    // The engine frame in which playback last evaluated the animation.
    virtual void SetFrameStamp(int32_t frame) { m_frameStamp = frame; }

    // Reads "<name>.anm" unless loaded (the loaded bit is set first, so a bad file is read once). A missing
    // "animation" chunk, a version other than 1.0, or a count its bytes cannot back is a fatal error through
    // the engine host ("Bad Animation File: ..."); a chunk that merely ends early leaves the fields not read
    // with their initial values. With a writer, the animation read is also appended to the uber animation
    // file being built. Returns 0.
    int32_t Load(UberAnim* writer);
    // Writes "<name>.anm" in the current folder from the track table, in the table's order; false when the
    // file can't be created.
    bool Save() const;
    // Enters the track in the table unless a track of its name is there (the first stays; the refused track
    // is released). The track array and count are not touched. False when refused.
    bool AddTrack(std::unique_ptr<AnimTrack> track);
    // Null while there is no track array (unloaded, uber or built animations), the count untouched.
    // Otherwise line 0 "Duration: %0.2f Dt: %0.4f" and, when the array has a track of that name, its position
    // curve's two report lines or "No Position Data" and its rotation curve's or "No Rotation Data"; null
    // with line 0 written when it has none. The lines are interned and live in one array shared by all
    // calls; count receives their number.
    const InternedName* GetTrackInfo(InternedName trackName, int32_t* lineCount) const;

    // Duration, end time (duration - 0.001) and the sampling interval the tracks were built at.
    void SetTiming(float duration, float dt);
    void MarkLoaded() { m_flags |= kLoaded; }
    // Takes a block of count uber tracks from the memory manager (the uber file's reader).
    void TakeUberTracks(UberAnimTrack* tracks, int32_t count);

    InternedName GetName() const { return m_name; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsLoaded() const { return (m_flags & kLoaded) != 0; }
    float GetEndTime() const { return m_endTime; }
    float GetDt() const { return m_dt; }
    int32_t GetFrameStamp() const { return m_frameStamp; }
    // Track array entry 0 .. count - 1, or null.
    AnimTrack* GetTrack(int32_t index) const;
    // Set once the animation's file was read: then even zero tracks make an array.
    bool HasTrackArray() const { return m_hasTrackArray; }
    const std::map<InternedName, AnimTrack*>& GetTrackTable() const { return m_trackTable; }
    // Uber track 0 .. count - 1, or null.
    UberAnimTrack* GetUberTrack(int32_t index) const;
    EngineHandle* GetHandle() { return &m_handle; }

private:
    // Forgets every track, the uber ones included.
    void ReleaseTracks();

    InternedName m_name;
    uint32_t m_flags = 0;
    float m_duration = 0.0f;
    float m_endTime = -kEndMargin;
    float m_dt = 0.0f;
    int32_t m_trackCount = 0;
    std::map<InternedName, AnimTrack*> m_trackTable;
    UberAnimTrack* m_uberTracks = nullptr;
    std::vector<AnimTrack*> m_trackArray;
    bool m_hasTrackArray = false;
    std::vector<std::unique_ptr<AnimTrack>> m_ownedTracks;
    EngineHandle m_handle;
    int32_t m_frameStamp = 0;
};

// The zone music: the track table, the choice of track by the player's situation, cross-fades between
// tracks and the one-shot stingers, played as 2D samples through the sound service.
#pragma once

#include "platform/audio/SoundLibrary.h"
#include "utils/InternedName.h"
#include "vlclient/frontend/OptionsServices.h"

#include <array>
#include <cstdint>

class Audio;
class ZoneTable;

// The sound service's 2D operations that the music plays through, under Audio's names. Handles of one name
// are shared: playing a name again restarts its handle.
class MusicAudio {
public:
    virtual ~MusicAudio() = default;
    virtual platform::QuickHandle Play2D(InternedName name, int32_t loopCount) = 0;
    virtual void Stop2D(platform::QuickHandle handle) = 0;
    virtual bool IsPlaying2D(platform::QuickHandle handle) = 0;
    virtual void SetVolume2D(InternedName name, float volume, float pan) = 0;
    virtual void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan) = 0;
    virtual int32_t GetLengthMs(InternedName name) = 0;
};

// The music's 2D operations carried out by a sound service.
class AudioMusicAdapter final : public MusicAudio {
public:
    explicit AudioMusicAdapter(Audio& audio) : m_audio(audio) {}
    platform::QuickHandle Play2D(InternedName name, int32_t loopCount) override;
    void Stop2D(platform::QuickHandle handle) override;
    bool IsPlaying2D(platform::QuickHandle handle) override;
    void SetVolume2D(InternedName name, float volume, float pan) override;
    void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan) override;
    int32_t GetLengthMs(InternedName name) override;

private:
    Audio& m_audio;
};

class MusicManager final : public OptionsMusic {
public:
    static constexpr int32_t kTrackCount = 34;
    static constexpr int32_t kNoTrack = 34;

    enum Flags : uint32_t {
        kDisabled = 0x1,
        kReevaluate = 0x2,
        kInWorld = 0x4, // a zone has been entered
        kAtHome = 0x8,  // in a sanctuary
        kOrbitalPlatform = 0x10,
        kCombat = 0x20,
        kWarning = 0x40,
        kContested = 0x80,
    };
    enum State : int32_t {
        kNotStarted = 0,
        kPlaying = 1,
        kCrossFading = 2,
        kStinger = 3,
    };
    enum Stinger : int32_t {
        kTitleIntro = 0,
        kVictory = 1,
        kLoss = 2,
        kPromotion = 3,
        kNoStinger = 4,
    };

    // The singleton over the sound service's singleton and the installed zone table (set it before the
    // first Instance), which starts the title music when it makes it. Destroy deletes it, before the sound
    // service is destroyed.
    static MusicManager* Instance();
    static void Destroy();
    static void SetZoneTable(ZoneTable* zones);
    // Whether Instance can make the manager: a zone table is installed.
    static bool IsAvailable();

    // Starts unstarted, with a re-evaluation requested; builds the track table on first use.
    MusicManager(MusicAudio& audio, ZoneTable& zones);
    // Halts both tracks.
    ~MusicManager() override;
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // One step of the state machine, with the frame time in seconds; called every frame.
    void Update(float elapsedSeconds);

    // Starts the music with the title intro.
    void StartTitle();
    // The music volume, 0..1; kept while nothing plays, for the next track.
    void SetVolume(float volume) override;
    // Stops the music until Resume.
    void Disable();
    void Resume();

    // The player's situation, as the game session reports it.
    void EnterZone(int32_t zoneId);
    void LeaveZone();
    void SetOrbitalPlatform(bool onPlatform);
    void StartCombat();
    void EndCombat();
    void SetSoiWarning();
    void ClearSoiWarning();
    void SetSoi(int32_t empire, bool contested);
    // The player's own empire, which picks the stingers' tracks; -1 for none.
    void SetOwnEmpire(int32_t empire) { m_ownEmpire = empire; }

    // Plays a stinger of the kind, or keeps it to play after the stinger playing.
    void PlayStinger(int32_t kind);
    // Has the next step choose the track again.
    void Refresh() { m_flags |= kReevaluate; }
    // Enables or disables a track of the table; an index outside it is logged and ignored.
    void SetTrackEnabled(int32_t track, bool enabled) override;

    // The track for the situation (kNoTrack for silence); urgent when the change should be quick.
    int32_t SelectTrack(bool& urgent) const;

    uint32_t GetFlags() const { return m_flags; }
    int32_t GetState() const { return m_state; }
    int32_t CurrentTrack() const { return m_currentTrack; }
    float Volume() const { return m_volume; }

private:
    void StartCrossFade(int32_t track, float fadeOut, float delay, float fadeIn, bool threePlays);
    void CrossFadeStep(float elapsed);
    // Halts the current and the next track, except the handle given, and clears the fade times.
    void HaltTracks(platform::QuickHandle keep);
    void EndStingerTiming();

    MusicAudio& m_audio;
    ZoneTable& m_zones;
    uint32_t m_flags = kReevaluate;
    float m_stepTimer = 0.0f;
    int32_t m_state = kNotStarted;
    platform::QuickHandle m_current = 0;
    platform::QuickHandle m_next = 0;
    float m_volume = 0.5f;
    int32_t m_currentTrack = kNoTrack;
    int32_t m_stingerPlaying = kNoStinger;
    int32_t m_stingerWaiting = kNoStinger;
    int32_t m_ownEmpire = -1;
    int32_t m_environment = 2;
    int32_t m_soiEmpire = -1;
    float m_stingerTimeLeft = 0.0f;
    float m_fadeOutDuration = 0.0f;
    float m_fadeOutLeft = 0.0f;
    float m_fadeInDelayLeft = 0.0f;
    float m_fadeInDuration = 0.0f;
    float m_fadeInLeft = 0.0f;
    std::array<uint8_t, kTrackCount> m_trackEnabled;
};

// The music tracks by index, each a name followed by ".mp3"; built on the first call.
const std::array<InternedName, MusicManager::kTrackCount>& MusicTrackTable();

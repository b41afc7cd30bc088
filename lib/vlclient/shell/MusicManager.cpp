// The zone music's state machine: track choice, cross-fades, stingers, and the switches the options and
// console commands set.
#include "vlclient/shell/MusicManager.h"

#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/shell/Audio.h"

#include <memory>
#include <string>

namespace {

// Runs the music as a state machine driven by Update. Game events change flag bits, the
// environment or the empire and ask for a re-evaluation; the next step in the playing state turns
// these into a track index through SelectTrack and cross-fades to it if it differs from the
// current one. Stingers cut in at once and halt what was playing. Sound goes through an adapter
// over the audio service, and the singleton can be made only after SetZoneTable.
MusicManager* g_music = nullptr;
ZoneTable* g_zones = nullptr;
std::unique_ptr<AudioMusicAdapter> g_audio;

constexpr float kCentre = 0.5f;
// Steps run this often unless a re-evaluation is asked for sooner.
constexpr float kStepSeconds = 0.1f;
// Stingers other than the title intro play this much above the music volume.
constexpr float kStingerBoost = 0.1f;

// Fade-out, fade-in delay and fade-in of a change of track, in seconds.
struct FadeTimes {
    float out;
    float delay;
    float in;
};
// Fade-out and delay start together, so the tracks overlap: a calm change fades the old track over
// 5 seconds while the new one rises from about second 2 to second 7. An urgent change is done in
// about 1 second.
constexpr FadeTimes kCalmFade = {5.0f, 2.0f, 5.0f};
constexpr FadeTimes kUrgentFade = {1.0f, 0.5f, 0.5f};
constexpr FadeTimes kFromSilence = {0.0f, 0.0f, 2.0f};

std::array<InternedName, MusicManager::kTrackCount> BuildMusicTrackTable()
{
    // The position is the track index, and SelectTrack and PlayStinger hold these indices as plain
    // numbers, so reordering breaks them. Empire groups run NC, TR, VS here while ByEmpire takes
    // TR, NC, VS, which is why the sanctuary arguments read 3, 2, 4.
    static constexpr const char* kNames[MusicManager::kTrackCount] = {
        "Main_Title_Intro",
        "Main_Title_Loop",
        "NC_Sanctuary",
        "TR_Sanctuary",
        "VS_Sanctuary",
        "NC_Orbital_Platform",
        "TR_Orbital_Platform",
        "VS_Orbital_Platform",
        "Travel_Arctic",
        "Travel_Desert",
        "Travel_Temperate",
        "Travel_Volcano",
        "Combat_Arctic",
        "Combat_Desert",
        "Combat_Temperate",
        "Combat_Volcano",
        "NC_SOI_Standard",
        "TR_SOI_Standard",
        "VS_SOI_Standard",
        "NC_SOI_Warning",
        "TR_SOI_Warning",
        "VS_SOI_Warning",
        "NC_SOI_Combat",
        "TR_SOI_Combat",
        "VS_SOI_Combat",
        "NC_Victory",
        "TR_Victory",
        "VS_Victory",
        "NC_Loss",
        "TR_Loss",
        "VS_Loss",
        "NC_Promotion",
        "TR_Promotion",
        "VS_Promotion",
    };
    std::array<InternedName, MusicManager::kTrackCount> table;
    for (int32_t i = 0; i < MusicManager::kTrackCount; ++i)
        table[static_cast<size_t>(i)] = InternedName((std::string(kNames[i]) + ".mp3").c_str());
    return table;
}

// The track of an empire (0 TR, 1 NC, 2 VS); none for another.
int32_t ByEmpire(int32_t empire, int32_t tr, int32_t nc, int32_t vs)
{
    switch (empire) {
    case 0:
        return tr;
    case 1:
        return nc;
    case 2:
        return vs;
    default:
        return MusicManager::kNoTrack;
    }
}

// The track of an environment class (0 desert, 1 volcano, 2 temperate, 3 arctic); none for another.
int32_t ByEnvironment(int32_t environment, int32_t desert, int32_t volcano, int32_t temperate, int32_t arctic)
{
    switch (environment) {
    case 0:
        return desert;
    case 1:
        return volcano;
    case 2:
        return temperate;
    case 3:
        return arctic;
    default:
        return MusicManager::kNoTrack;
    }
}

} // namespace

const std::array<InternedName, MusicManager::kTrackCount>& MusicTrackTable()
{
    static const std::array<InternedName, MusicManager::kTrackCount> table = BuildMusicTrackTable();
    return table;
}

platform::QuickHandle AudioMusicAdapter::Play2D(InternedName name, int32_t loopCount)
{
    return m_audio.Play2D(name, loopCount);
}

void AudioMusicAdapter::Stop2D(platform::QuickHandle handle)
{
    m_audio.Stop2D(handle);
}

bool AudioMusicAdapter::IsPlaying2D(platform::QuickHandle handle)
{
    return m_audio.IsPlaying2D(handle);
}

void AudioMusicAdapter::SetVolume2D(InternedName name, float volume, float pan)
{
    m_audio.SetVolume2D(name, volume, pan);
}

void AudioMusicAdapter::SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan)
{
    m_audio.SetVolume2DByHandle(handle, volume, pan);
}

int32_t AudioMusicAdapter::GetLengthMs(InternedName name)
{
    return m_audio.GetLengthMs(name);
}

MusicManager* MusicManager::Instance()
{
    if (g_music == nullptr) {
        if (g_zones == nullptr) {
            FatalError("MusicManager::Instance called before MusicManager::SetZoneTable", __FILE__, __LINE__);
            return nullptr;
        }
        Audio* audio = Audio::Instance();
        // Nothing is stored on this path, so a later call tries again.
        if (audio == nullptr)
            return nullptr;
        g_audio = std::make_unique<AudioMusicAdapter>(*audio);
        g_music = new MusicManager(*g_audio, *g_zones);
        // The program's music starts with the title.
        g_music->StartTitle();
    }
    return g_music;
}

void MusicManager::Destroy()
{
    // The manager goes first, because its destructor halts tracks through the adapter that g_audio
    // owns.
    delete g_music;
    g_music = nullptr;
    g_audio.reset();
}

// An existing manager keeps the reference it was built with, so another table takes effect only
// after Destroy and a fresh Instance. The table must outlive the manager.
void MusicManager::SetZoneTable(ZoneTable* zones)
{
    g_zones = zones;
}

// True does not promise a manager: Instance still returns null when Audio::Instance does.
bool MusicManager::IsAvailable() { return g_zones != nullptr; }

MusicManager::MusicManager(MusicAudio& audio, ZoneTable& zones) : m_audio(audio), m_zones(zones)
{
    // The array has no initializer in the class, so without this fill its values would be
    // indeterminate.
    m_trackEnabled.fill(1);
    MusicTrackTable();
}

MusicManager::~MusicManager()
{
    HaltTracks(0);
}

void MusicManager::Update(float elapsedSeconds)
{
    // Frame times add up until a step is due, and the step gets the whole sum: frames of 0.04 s
    // give a step of 0.12 s on the third call. A pending re-evaluation makes each call a step,
    // also throughout a fade or a stinger, where the flag stays set.
    m_stepTimer += elapsedSeconds;
    if ((m_flags & kReevaluate) == 0 && m_stepTimer < kStepSeconds)
        return;
    if (m_state == kNotStarted || (m_flags & kDisabled) != 0) {
        // Time spent disabled is dropped, or the first step after Resume would receive all of it
        // at once.
        m_stepTimer = 0.0f;
        return;
    }

    switch (m_state) {
    case kStinger:
        if (m_stepTimer < m_stingerTimeLeft) {
            m_stingerTimeLeft -= m_stepTimer;
            break;
        }
        // The stinger has played out: its handle is no longer ours to halt.
        m_current = 0;
        m_stingerTimeLeft = 0.0f;
        // The state must leave kStinger before PlayStinger runs below, or the waiting stinger
        // would be treated as a newcomer and not started.
        m_state = kPlaying;
        m_stingerPlaying = kNoStinger;
        if (m_stingerWaiting != kNoStinger) {
            PlayStinger(m_stingerWaiting);
            m_stingerWaiting = kNoStinger;
        } else {
            m_flags |= kReevaluate;
        }
        break;

    case kCrossFading:
        CrossFadeStep(m_stepTimer);
        break;

    case kPlaying:
        // Requests made during a fade or a stinger wait for this state, the only one that clears
        // the flag. Several requests collapse into one choice made from the latest situation.
        if ((m_flags & kReevaluate) != 0) {
            bool urgent = false;
            const int32_t track = SelectTrack(urgent);
            // The same track changes nothing, even when it has stopped playing.
            if (track != m_currentTrack) {
                if (track == kNoTrack) {
                    HaltTracks(0);
                    m_currentTrack = kNoTrack;
                } else {
                    const FadeTimes fade = m_current == 0 ? kFromSilence : urgent ? kUrgentFade : kCalmFade;
                    StartCrossFade(track, fade.out, fade.delay, fade.in, !urgent);
                }
            }
            m_flags &= ~kReevaluate;
        } else if (m_current != 0 && !m_audio.IsPlaying2D(m_current)) {
            // m_currentTrack stays as it is, so a track that has run out is not started again
            // while the choice remains the same. The next different track finds no current handle
            // and takes the kFromSilence times.
            m_current = 0;
        }
        break;
    }
    m_stepTimer = 0.0f;
}

// The tests run in order of precedence: title, sanctuary, combat, open country, warned or
// contested SOI, quiet SOI. Combat in a desert (environment 0) with no SOI empire gives track 13;
// in the SOI of empire 1 it gives 22. An empire or environment outside the known values ends in
// silence.
int32_t MusicManager::SelectTrack(bool& urgent) const
{
    urgent = false;
    int32_t track = kNoTrack;
    if ((m_flags & kInWorld) == 0) {
        track = 1;
    } else if ((m_flags & kAtHome) != 0) {
        track = (m_flags & kOrbitalPlatform) != 0 ? ByEmpire(m_soiEmpire, 6, 5, 7)
                                                  : ByEmpire(m_soiEmpire, 3, 2, 4);
    } else if ((m_flags & kCombat) != 0) {
        urgent = true;
        if (m_soiEmpire == -1)
            track = ByEnvironment(m_environment, 13, 15, 14, 12);
        else
            track = ByEmpire(m_soiEmpire, 23, 22, 24);
    } else if (m_soiEmpire == -1) {
        track = ByEnvironment(m_environment, 9, 11, 10, 8);
    } else if ((m_flags & (kWarning | kContested)) != 0) {
        urgent = true;
        track = ByEmpire(m_soiEmpire, 20, 19, 21);
    } else {
        track = ByEmpire(m_soiEmpire, 17, 16, 18);
    }
    // A disabled track means silence, not a substitute. kNoTrack has to be tested first, since its
    // value 34 is one past the end of m_trackEnabled.
    if (track != kNoTrack && m_trackEnabled[static_cast<size_t>(track)] == 0)
        track = kNoTrack;
    return track;
}

void MusicManager::StartCrossFade(int32_t track, float fadeOut, float delay, float fadeIn, bool threePlays)
{
    if (track < 0 || track >= kTrackCount)
        return;
    const InternedName name = MusicTrackTable()[static_cast<size_t>(track)];
    // Set by name because there is no handle yet, and before Play2D so that the track starts
    // silent.
    m_audio.SetVolume2D(name, 0.0f, kCentre);
    const platform::QuickHandle handle = m_audio.Play2D(name, threePlays ? 3 : 0);
    // On failure the old track and state stay as they were. Update clears the request all the
    // same, so the next attempt waits for another re-evaluation.
    if (handle == 0)
        return;
    // A name keeps its handle, so a track coming back (after Disable, or after silence) restarts the handle
    // still held as the current one: there is nothing to fade out, and halting it would silence the new
    // track.
    if (handle == m_current)
        m_current = 0;
    m_next = handle;
    m_fadeOutDuration = fadeOut;
    m_fadeOutLeft = fadeOut;
    m_fadeInDelayLeft = delay;
    m_fadeInDuration = fadeIn;
    m_fadeInLeft = fadeIn;
    m_state = kCrossFading;
    m_currentTrack = track;
}

void MusicManager::CrossFadeStep(float elapsed)
{
    if (m_fadeOutLeft > 0.0f) {
        if (m_current == 0) {
            m_fadeOutLeft = 0.0f;
        } else if (m_fadeOutLeft > elapsed) {
            m_fadeOutLeft -= elapsed;
            // With volume 0.5 and 4 of 5 seconds left this gives 4 * 0.1 = 0.4. Time left above
            // zero implies a duration above zero, so the division is sound even though
            // kFromSilence has a fade-out of 0.
            m_audio.SetVolume2DByHandle(m_current, m_fadeOutLeft * (m_volume / m_fadeOutDuration), kCentre);
        } else {
            m_fadeOutLeft = 0.0f;
            m_audio.Stop2D(m_current);
            m_current = 0;
        }
    }

    // The delay counts down beside the fade-out, not after it. The step that ends it only zeroes
    // it, and the rise begins on the following step; a delay of 0 goes straight to the rise.
    if (elapsed < m_fadeInDelayLeft) {
        m_fadeInDelayLeft -= elapsed;
    } else if (m_fadeInDelayLeft > 0.0f) {
        m_fadeInDelayLeft = 0.0f;
    } else if (elapsed < m_fadeInLeft) {
        m_fadeInLeft -= elapsed;
        m_audio.SetVolume2DByHandle(m_next, (m_fadeInDuration - m_fadeInLeft) * (m_volume / m_fadeInDuration),
                                    kCentre);
    } else if (m_fadeInLeft > 0.0f) {
        m_fadeInLeft = 0.0f;
        m_audio.SetVolume2DByHandle(m_next, m_volume, kCentre);
    }

    // Comparing floats exactly works because both branches that finish a fade assign 0.0f.
    // Whichever fade ends last hands the new track over as the current one.
    if (m_fadeInLeft == 0.0f && m_fadeOutLeft == 0.0f) {
        m_state = kPlaying;
        m_current = m_next;
        m_next = 0;
    }
}

// A freshly started stinger may share its handle with a track held here, and stopping that would
// silence it; hence the exception. Zero excepts nothing. The handles stay in their members, and
// state and track are left to the caller.
void MusicManager::HaltTracks(platform::QuickHandle keep)
{
    if (m_current != 0 && m_current != keep)
        m_audio.Stop2D(m_current);
    if (m_next != 0 && m_next != keep && m_next != m_current)
        m_audio.Stop2D(m_next);
    m_fadeOutDuration = 0.0f;
    m_fadeOutLeft = 0.0f;
    m_fadeInDelayLeft = 0.0f;
    m_fadeInDuration = 0.0f;
    m_fadeInLeft = 0.0f;
}

// The handle stays in m_current, so the stinger sounds on until the next track fades it out,
// instead of holding that track back for its full length.
void MusicManager::EndStingerTiming()
{
    if (m_state == kStinger) {
        m_state = kPlaying;
        m_stingerTimeLeft = 0.0f;
    }
}

void MusicManager::StartTitle()
{
    // PlayStinger refuses to run while unstarted, so the state comes first. If the intro cannot
    // play, the re-evaluation pending since construction picks the title loop on the next step.
    m_state = kPlaying;
    PlayStinger(kTitleIntro);
}

void MusicManager::SetVolume(float volume)
{
    if (volume == m_volume)
        return;
    // Kept even while nothing plays, so that the next track starts at it.
    m_volume = volume;
    if ((m_flags & kDisabled) != 0 || m_current == 0)
        return;
    // A cross-fade needs no branch: CrossFadeStep reads m_volume on each step and picks up the
    // change itself.
    if (m_state == kPlaying)
        m_audio.SetVolume2DByHandle(m_current, volume, kCentre);
    else if (m_state == kStinger)
        m_audio.SetVolume2DByHandle(m_current, volume + kStingerBoost, kCentre);
}

void MusicManager::Disable()
{
    if ((m_flags & kDisabled) != 0)
        return;
    HaltTracks(0);
    m_state = kPlaying;
    // Forgetting the track makes the re-evaluation after Resume see a difference, so music returns
    // even if the situation has not changed.
    m_currentTrack = kNoTrack;
    m_flags |= kDisabled;
}

void MusicManager::Resume()
{
    if (m_state != kNotStarted && (m_flags & kDisabled) != 0) {
        m_flags &= ~kDisabled;
        m_flags |= kReevaluate;
    }
}

void MusicManager::EnterZone(int32_t zoneId)
{
    m_environment = 2;
    m_soiEmpire = -1;
    m_stingerPlaying = kNoStinger;
    m_stingerWaiting = kNoStinger;
    // Combat, warning, contested, sanctuary and platform bits belong to the zone being left. For
    // example kInWorld, kCombat and kWarning (0x64) become kInWorld and kReevaluate (0x06).
    m_flags = (m_flags & (kDisabled | kReevaluate | kInWorld)) | kReevaluate;
    if (IsSanctuaryZone(zoneId)) {
        m_flags |= kAtHome;
        m_soiEmpire = m_zones.GetOwnerEmpireById(zoneId);
    } else {
        m_environment = m_zones.GetEnvironmentById(zoneId);
    }
    // Only coming from outside the world cuts the stinger's time short; on a change from zone to
    // zone it plays out.
    if ((m_flags & kInWorld) == 0) {
        m_flags |= kInWorld;
        EndStingerTiming();
    }
}

void MusicManager::LeaveZone()
{
    m_environment = 2;
    m_soiEmpire = -1;
    m_stingerPlaying = kNoStinger;
    m_stingerWaiting = kNoStinger;
    // Unlike in EnterZone, kInWorld is dropped too, which leads SelectTrack back to the title
    // loop.
    m_flags = (m_flags & (kDisabled | kReevaluate)) | kReevaluate;
    EndStingerTiming();
}

void MusicManager::SetOrbitalPlatform(bool onPlatform)
{
    if ((m_flags & kAtHome) == 0 || onPlatform == ((m_flags & kOrbitalPlatform) != 0))
        return;
    // The test above has shown that the bit differs from the request, so toggling it sets the
    // wanted value.
    m_flags ^= kOrbitalPlatform;
    m_flags |= kReevaluate;
}

void MusicManager::StartCombat()
{
    if (m_state != kNotStarted && (m_flags & (kAtHome | kCombat)) == 0)
        m_flags |= kCombat | kReevaluate;
}

void MusicManager::EndCombat()
{
    if (m_state != kNotStarted && (m_flags & kCombat) != 0) {
        m_flags &= ~kCombat;
        m_flags |= kReevaluate;
    }
}

void MusicManager::SetSoiWarning()
{
    // A warning counts only inside an SOI, and a repeated one asks for nothing.
    if (m_state != kNotStarted && (m_flags & (kAtHome | kWarning)) == 0 && m_soiEmpire != -1)
        m_flags |= kWarning | kReevaluate;
}

void MusicManager::ClearSoiWarning()
{
    if (m_state != kNotStarted && (m_flags & kWarning) != 0) {
        m_flags &= ~kWarning;
        m_flags |= kReevaluate;
    }
}

void MusicManager::SetSoi(int32_t empire, bool contested)
{
    // In a sanctuary m_soiEmpire holds the zone's owner, which picks the track there, so SOI
    // reports must not overwrite it.
    if ((m_flags & kAtHome) != 0 || (empire == m_soiEmpire && contested == ((m_flags & kContested) != 0)))
        return;
    m_soiEmpire = empire;
    m_flags = contested ? (m_flags | kContested) : (m_flags & ~kContested);
    m_flags |= kReevaluate;
}

void MusicManager::PlayStinger(int32_t kind)
{
    if (m_state == kNotStarted || (m_flags & kDisabled) != 0)
        return;
    if (m_state == kStinger) {
        // One stinger may wait for the one playing; more, or the same again, are dropped.
        if (m_stingerWaiting == kNoStinger && kind != m_stingerPlaying)
            m_stingerWaiting = kind;
        return;
    }

    // Rows are victory, loss and promotion; columns follow ByEmpire's order. A promotion (kind 3)
    // for empire 1 reads row 2 and gives track 31. With no own empire there is no track and the
    // stinger is dropped.
    static constexpr int32_t kByEmpire[3][3] = {{26, 25, 27}, {29, 28, 30}, {32, 31, 33}};
    int32_t track = kNoTrack;
    if (kind == kTitleIntro)
        track = 0;
    else if (kind >= kVictory && kind <= kPromotion)
        track = ByEmpire(m_ownEmpire, kByEmpire[kind - 1][0], kByEmpire[kind - 1][1], kByEmpire[kind - 1][2]);
    if (track == kNoTrack || m_trackEnabled[static_cast<size_t>(track)] == 0)
        return;

    const InternedName name = MusicTrackTable()[static_cast<size_t>(track)];
    m_audio.SetVolume2D(name, track == 0 ? m_volume : m_volume + kStingerBoost, kCentre);
    const platform::QuickHandle handle = m_audio.Play2D(name, 1);
    if (handle == 0)
        return;
    // Halting waits until the stinger has a handle, so one that fails to start leaves the music
    // running.
    HaltTracks(handle);
    m_current = handle;
    m_state = kStinger;
    m_stingerPlaying = kind;
    // Milliseconds to seconds: a length of 4200 gives 4.2. Update counts this down and does not
    // ask whether the stinger still sounds.
    m_stingerTimeLeft = static_cast<float>(m_audio.GetLengthMs(name)) * 0.001f;
}

void MusicManager::SetTrackEnabled(int32_t track, bool enabled)
{
    if (track < 0 || track >= kTrackCount) {
        LogWrite(LOG_ERROR, "MusicManager", "SetTrackEnabled",
                 "music track %d is outside the table of %d; ignored", static_cast<int>(track),
                 static_cast<int>(kTrackCount));
        return;
    }
    // Disabling the current zone track silences it at the next choice, without a fade. A stinger
    // is checked only when it starts, so one already playing goes on.
    m_trackEnabled[static_cast<size_t>(track)] = enabled ? 1 : 0;
    m_flags |= kReevaluate;
}

// 3D providers: opening with a track file, voices, voice choice and priority ageing.
#include "vlclient/shell/Sample3d.h"

#include "utils/DebugTrace.h"
#include "utils/LogSink.h"
#include "vlclient/shell/AudioFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// One process-wide sequence: after 0xFFFFFFFF comes 1, so 0 never names a sound.
uint32_t NextPlayId()
{
    // The counter is shared by all Sample3d objects, so two providers do not hand out the same id.
    // It starts at 0 and is raised before use, so the first sound gets 1.
    static uint32_t last = 0;
    last = last == 0xFFFFFFFFu ? 1u : last + 1u;
    return last;
}

} // namespace

// Takes nothing from the library until Open. The library is held by reference and must outlive
// this object, because the destructor closes through it.
Sample3d::Sample3d(platform::SoundLibrary& library, platform::ProviderHandle provider, std::string name)
    : m_library(library), m_provider(provider), m_name(std::move(name))
{
}

Sample3d::~Sample3d()
{
    Close();
}

// The track file must not be null and must stay alive while voices play from it. The voice records
// are overwritten here, so handles from an earlier Open have to be released through Close first. A
// provider that fails to open leaves the object unchanged.
bool Sample3d::Open(AudioFile* trackFile, const std::string& indexPath)
{
    const int32_t result = m_library.Open3DProvider(m_provider);
    if (result != platform::kProviderOpened) {
        DebugPrint(nullptr, "Error opening provider %s, code %d\n", m_name.c_str(), result);
        return false;
    }
    m_open = true;
    DebugPrint(nullptr, "Open3d 3d provider %s\n", m_name.c_str());

    m_trackFile = trackFile;
    m_index.clear();
    std::ifstream file(indexPath, std::ios::binary);
    // A missing index file does not fail Open: the index stays empty and FindTrack then answers
    // null for every name.
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        ParseTrackIndex(text.str(), trackFile->Size(), m_index);
    }

    for (Sample3dVoice& voice : m_voices) {
        voice = Sample3dVoice{};
        voice.trackFile = trackFile;
        voice.handle = m_library.Allocate3DSample(m_provider);
        // A voice without a handle is only reported and the loop goes on; the handle stays 0,
        // which IsPlaying, ChooseVoice and EndAll skip.
        if (voice.handle == 0 ||
            !m_library.Set3DSampleFile(voice.handle, trackFile->Data(), trackFile->Size()))
            DebugPrint(nullptr, "Error: Sample3d::Open: Could not initialize track file");
    }
    m_maxSupportedSamples = m_library.MaxSupportedSamples(m_provider);
    // The limit is only ever lowered here: 16 with 8 supported becomes 8, while a limit already
    // set to 4 stays 4.
    voiceLimit = std::min(voiceLimit, m_maxSupportedSamples);
    m_roomTypeSupported = m_library.RoomType(m_provider) != platform::kRoomTypeUnsupported;
    m_listener = m_library.Open3DListener(m_provider);
    m_library.Set3DOrientation(m_listener, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    return true;
}

void Sample3d::Close()
{
    if (!m_open)
        return;
    for (Sample3dVoice& voice : m_voices) {
        if (voice.handle != 0) {
            m_library.End3DSample(voice.handle);
            m_library.Release3DSample(voice.handle);
        }
        // With both cleared, IsPlaying answers false for the voice and FindVoice no longer matches
        // its old play id.
        voice.handle = 0;
        voice.playId = 0;
    }
    if (m_listener != 0)
        m_library.Close3DListener(m_listener);
    m_listener = 0;
    // The provider goes last, after the samples and the listener that were opened on it.
    m_library.Close3DProvider(m_provider);
    m_open = false;
}

bool Sample3d::IsPlaying(const Sample3dVoice& voice) const
{
    return voice.handle != 0 && m_library.Get3DSampleStatus(voice.handle) != platform::kSample3dDone;
}

Sample3dVoice* Sample3d::ChooseVoice(int32_t priority)
{
    // voiceLimit is a public field, so it is clamped to keep the index inside m_voices; 0 or less
    // makes the answer null.
    const int limit = std::clamp(voiceLimit, 0, kVoices);
    for (int i = 0; i < limit; ++i)
        if (m_voices[i].handle != 0 && !IsPlaying(m_voices[i]))
            return &m_voices[i];
    // Reached only when no usable voice within the limit is idle. With priorities 40, 20, 20 and a
    // new sound of 30, the second voice is taken; a new sound of 20 gets none, since equal
    // priority does not displace. The chosen voice is still playing when returned.
    Sample3dVoice* lowest = nullptr;
    for (int i = 0; i < limit; ++i) {
        Sample3dVoice& voice = m_voices[i];
        if (voice.handle != 0 && voice.priority < priority &&
            (lowest == nullptr || voice.priority < lowest->priority))
            lowest = &voice;
    }
    return lowest;
}

void Sample3d::ApplyVelocity(Sample3dVoice& voice, const AudioVector& velocity)
{
    voice.velocity = velocity;
    // The voice keeps units per second and only the library gets the scaled values: (3, 0, 4) is
    // passed as (0.003, 0, 0.004) with length 0.005.
    const AudioVector perMs{velocity.x * 0.001f, velocity.y * 0.001f, velocity.z * 0.001f};
    const float magnitude = std::sqrt(perMs.x * perMs.x + perMs.y * perMs.y + perMs.z * perMs.z);
    m_library.Set3DVelocity(voice.handle, perMs.x, perMs.y, perMs.z, magnitude);
}

// The voice needs a handle and start.entry must not be null; neither is checked here.
uint32_t Sample3d::Start(Sample3dVoice& voice, const Sample3dStart& start, double now)
{
    voice.name = start.name;
    voice.priority = start.priority;
    // Any count but 1 marks the voice as looping, which exempts it from the ageing in Update.
    voice.looping = start.loopCount != 1;
    // Stored without the master volume, so that SetMasterVolume can scale it afresh; 0.5 under a
    // master of 0.8 plays at 0.4.
    voice.volume = std::clamp(start.volume, 0.0f, 1.0f);
    voice.position = start.position;
    voice.occlusion = 0.0f;
    voice.minimumDistance = start.minimumDistance;
    voice.maximumDistance = start.maximumDistance;

    const TrackIndexEntry& entry = *start.entry;
    platform::PcmInfo info;
    info.data = voice.trackFile->Data() + entry.offset;
    info.length = entry.length;
    info.rate = entry.rate;
    info.bits = static_cast<int32_t>(entry.bits);
    info.channels = 1;
    m_library.Set3DSampleInfo(voice.handle, info);
    // The maximum distance is passed before the minimum.
    m_library.Set3DSampleDistances(voice.handle, voice.maximumDistance, voice.minimumDistance);
    m_library.Set3DPosition(voice.handle, voice.position.x, voice.position.y, voice.position.z);
    // A voice taken over from another sound must not keep that sound's muffling or motion.
    m_library.Set3DSampleOcclusion(voice.handle, 0.0f);
    ApplyVelocity(voice, start.velocity);
    m_library.Set3DSampleLoopCount(voice.handle, start.loopCount);
    m_library.Set3DSampleVolume(voice.handle, voice.volume * m_masterVolume);
    m_library.Start3DSample(voice.handle);
    // On a takeover the new id replaces the old one, so FindVoice stops matching the displaced
    // sound.
    voice.playId = NextPlayId();
    voice.nativeRate = m_library.Get3DSamplePlaybackRate(voice.handle);
    voice.velocitySet = start.velocity.x != 0.0f || start.velocity.y != 0.0f || start.velocity.z != 0.0f;
    voice.trackFile->lastUse = now;
    return voice.playId;
}

Sample3dVoice* Sample3d::FindVoice(uint32_t playId)
{
    // Voices that were never started carry id 0, so without this test 0 would match the first of
    // them. A finished sound is still found until its voice is reused.
    if (playId == 0)
        return nullptr;
    for (Sample3dVoice& voice : m_voices)
        if (voice.playId == playId)
            return &voice;
    return nullptr;
}

const TrackIndexEntry* Sample3d::FindTrack(InternedName name) const
{
    const auto found = m_index.find(name);
    // The pointer leads into m_index and is good only until the next Open clears it.
    return found != m_index.end() ? &found->second : nullptr;
}

void Sample3d::EndAll()
{
    for (Sample3dVoice& voice : m_voices)
        if (voice.handle != 0)
            m_library.End3DSample(voice.handle);
}

void Sample3d::Update(float elapsedSeconds)
{
    m_agingTimer += elapsedSeconds;
    // The timer restarts from zero instead of keeping the remainder, so one long step of 1 s ages
    // the voices once, not five times. A priority of 25 goes 15, 5, -5 and then stays.
    if (m_agingTimer <= 0.2f)
        return;
    for (Sample3dVoice& voice : m_voices)
        if (!voice.looping && voice.priority > 0 && IsPlaying(voice))
            voice.priority -= 10;
    m_agingTimer = 0.0f;
}

void Sample3d::SetMasterVolume(float volume)
{
    m_masterVolume = volume;
    for (Sample3dVoice& voice : m_voices) {
        // Idle voices need no update, because Start applies the current master volume itself.
        if (!IsPlaying(voice))
            continue;
        voice.volume = std::clamp(voice.volume, 0.0f, 1.0f);
        m_library.Set3DSampleVolume(voice.handle, voice.volume * m_masterVolume);
    }
}
